#include "Core/Ticker.h"

#include <algorithm>

FTSTicker& FTSTicker::GetCoreTicker()
{
    static FTSTicker Ticker;
    return Ticker;
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(FTickerDelegate Delegate, float Delay)
{
    if (!Delegate.IsBound())
        return FDelegateHandle();
    auto E = std::make_shared<FElement>();
    E->Handle = FDelegateHandle::MakeNew();
    E->Delegate = std::move(Delegate);
    E->Delay = std::max(0.0, double(Delay));
    E->FireTime = CurrentTime + E->Delay;
    Elements.push_back(std::move(E));
    return Elements.back()->Handle;
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(std::function<bool(float)> Function, float Delay)
{
    if (!Function)
        return FDelegateHandle();
    return AddTicker(FTickerDelegate::CreateLambda(std::move(Function)), Delay);
}

void FTSTicker::RemoveTicker(FDelegateHandle Handle)
{
    for (const auto& E : Elements)
        if (E->Handle == Handle)
            E->bRemoved = true;
    if (TickDepth == 0)
        std::erase_if(Elements, [](const std::shared_ptr<FElement>& E) { return E->bRemoved; });
}

void FTSTicker::Tick(float DeltaSeconds)
{
    ++TickDepth;
    CurrentTime += double(DeltaSeconds);
    // Only the elements present at the start run; the shared pointers keep each one alive even if
    // a ticker function adds more and the vector moves.
    const size_t Count = Elements.size();
    for (size_t I = 0; I < Count; ++I)
    {
        const std::shared_ptr<FElement> E = Elements[I];
        // A small tolerance so a 0.5 s delay fires on the fifth 0.1 s frame despite float sums.
        if (E->bRemoved || E->FireTime > CurrentTime + 1e-6)
            continue;
        if (!E->Delegate.IsBound() || !E->Delegate.Execute(DeltaSeconds))
            E->bRemoved = true;
        else
            E->FireTime = CurrentTime + E->Delay;
    }
    if (--TickDepth == 0)
        std::erase_if(Elements, [](const std::shared_ptr<FElement>& E) { return E->bRemoved; });
}

int32 FTSTicker::Num() const
{
    return int32(std::count_if(Elements.begin(), Elements.end(), [](const auto& E) { return !E->bRemoved; }));
}
