#include "Core/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<const FMappedFile> FMappedFile::Open(const FString& Path)
{
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return nullptr;
    struct stat Info{};
    void* Mapped = MAP_FAILED;
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size > 0)
        Mapped = ::mmap(nullptr, size_t(Info.st_size), PROT_READ, MAP_PRIVATE, Fd, 0);
    ::close(Fd);   // the mapping keeps the file
    if (Mapped == MAP_FAILED)
        return nullptr;
    ::madvise(Mapped, size_t(Info.st_size), MADV_WILLNEED);
    return std::shared_ptr<const FMappedFile>(new FMappedFile(static_cast<const uint8*>(Mapped), size_t(Info.st_size)));
}

FMappedFile::~FMappedFile()
{
    ::munmap(const_cast<uint8*>(Data), Size);
}

void FMappedFile::ReleaseResident() const
{
    // A private mapping nobody has written to: dropped pages come back from the file unchanged.
    ::madvise(const_cast<uint8*>(Data), Size, MADV_DONTNEED);
}
