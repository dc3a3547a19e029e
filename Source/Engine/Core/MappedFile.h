#pragma once
// A whole file mapped read-only into memory. Its pages are the kernel's page cache: they take no
// room in the process until they are read, and the kernel can drop them again (ReleaseResident),
// so large read-only data that may never be used costs almost nothing while it stays loaded.
// The file must not be rewritten in place while it is mapped (a write that replaces it by rename,
// as FFileHelper's do, leaves the mapping on the old contents); a shortened file would fault.
// Open answers null on failure and leaves the reporting to the caller, which knows what the file was for.

#include "Core/CoreTypes.h"

#include <memory>
#include <span>

class FMappedFile
{
public:
    // Maps Path and asks the kernel to read it ahead into its cache, so a first read of the data
    // later does not wait on the disk. A read brings in the pages around it too (up to 64 KiB or
    // a whole large page of the cache), so a file's header is better read through the file.
    // Null for a missing, unreadable or empty file.
    static std::shared_ptr<const FMappedFile> Open(const FString& Path);

    FMappedFile(const FMappedFile&) = delete;
    FMappedFile& operator=(const FMappedFile&) = delete;
    ~FMappedFile();

    [[nodiscard]] std::span<const uint8> GetBytes() const { return {Data, Size}; }
    // Lets the kernel take back the pages read so far; the bytes stay readable (read again from
    // the cache or the file on the next access) and unchanged.
    void ReleaseResident() const;

private:
    FMappedFile(const uint8* InData, size_t InSize) : Data(InData), Size(InSize) {}
    const uint8* Data = nullptr;
    size_t Size = 0;
};
