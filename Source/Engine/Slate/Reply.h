#pragma once
// FReply: a widget's answer to an input event: handled or not, and optionally a request to
// capture the mouse to a widget (it then gets every mouse event until released) or to release
// the capture.

#include <memory>

class SWidget;

class FReply
{
public:
    [[nodiscard]] static FReply Handled() { return FReply(true); }
    [[nodiscard]] static FReply Unhandled() { return FReply(false); }

    FReply& CaptureMouse(std::shared_ptr<SWidget> Widget)
    {
        MouseCaptor = std::move(Widget);
        bReleaseMouseCapture = false;
        return *this;
    }
    FReply& ReleaseMouseCapture()
    {
        MouseCaptor.reset();
        bReleaseMouseCapture = true;
        return *this;
    }

    [[nodiscard]] bool IsEventHandled() const { return bHandled; }
    [[nodiscard]] const std::shared_ptr<SWidget>& GetMouseCaptor() const { return MouseCaptor; }
    [[nodiscard]] bool ShouldReleaseMouse() const { return bReleaseMouseCapture; }

private:
    explicit FReply(bool bInHandled) : bHandled(bInHandled) {}

    std::shared_ptr<SWidget> MouseCaptor;
    bool bHandled = false;
    bool bReleaseMouseCapture = false;
};
