#include "storage/PageInventory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zemvalkorta {
namespace {

// The engine's on-disk structure 12: every page starts with a 16-byte head
// whose first byte is the page type. The header page (page 0) holds the page
// size and the structure's version; page inventory pages hold, after their
// head and three 32-bit counters, one bit per page, set for a free page.
constexpr std::uint8_t HeaderPageType = 1;
constexpr std::uint8_t InventoryPageType = 2;
constexpr std::size_t PageSizeOffset = 16;
constexpr std::size_t VersionOffset = 18;
constexpr std::size_t NextHeaderOffset = 24;  // not 0: the database goes on in another file
constexpr std::uint16_t SupportedVersion = 12;
constexpr std::uint16_t VersionNumberMask = 0x7FFF;
constexpr std::size_t InventoryBitsOffset = 28;
constexpr std::uint32_t FirstInventoryPage = 1;

class File {
public:
    explicit File(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::optional<std::uint64_t> Size() const {
        struct stat status {};
        if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(status.st_size);
    }
    // Exactly `bytes.size()` bytes at `offset`, or false.
    bool Read(std::uint64_t offset, std::vector<std::uint8_t>& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got =
                ::pread(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int descriptor_;
};

std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t offset, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
    return value;
}

// Highest page in use within one inventory page's range, relative to its
// start; nullopt when every page of the range is free.
std::optional<std::uint32_t> HighestUsed(const std::vector<std::uint8_t>& page, std::uint32_t pagesPerInventory) {
    for (std::uint32_t byte = pagesPerInventory / 8; byte-- > 0;) {
        const std::uint8_t bits = page[InventoryBitsOffset + byte];
        if (bits == 0xFF) continue;
        for (int bit = 7; bit >= 0; --bit)
            if ((bits & (1u << bit)) == 0) return byte * 8 + static_cast<std::uint32_t>(bit);
    }
    return std::nullopt;
}

}  // namespace

std::string ShortFileFault(const std::string& path) {
    const File file(path);
    const std::optional<std::uint64_t> size = file.Size();
    std::vector<std::uint8_t> header(1024);
    if (!size || !file.Read(0, header) || header[0] != HeaderPageType) return {};
    const std::uint32_t pageSize = Little(header, PageSizeOffset, 2);
    const auto version = static_cast<std::uint16_t>(Little(header, VersionOffset, 2) & VersionNumberMask);
    if (version != SupportedVersion || pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0 ||
        Little(header, NextHeaderOffset, 4) != 0)
        return {};

    const std::uint64_t wholePages = *size / pageSize;
    const auto refusal = [&](std::uint64_t lastUsed) {
        return "the file is shorter than its pages say: it holds " + std::to_string(wholePages) + " pages of " +
               std::to_string(pageSize) + " bytes, but its page inventory has page " + std::to_string(lastUsed) +
               " in use; the file was cut short (an incomplete copy or a full disk)";
    };
    // The inventory pages cover consecutive ranges; the one for the next
    // range is the last page of the range before it.
    const std::uint32_t pagesPerInventory = (pageSize - static_cast<std::uint32_t>(InventoryBitsOffset)) * 8;
    std::vector<std::uint8_t> page(pageSize);
    for (std::uint64_t sequence = 0;; ++sequence) {
        const std::uint64_t number = sequence == 0 ? FirstInventoryPage : sequence * pagesPerInventory - 1;
        if (number >= wholePages) return refusal(number);
        if (!file.Read(number * pageSize, page) || page[0] != InventoryPageType) return {};
        const std::optional<std::uint32_t> highest = HighestUsed(page, pagesPerInventory);
        if (highest && *highest == pagesPerInventory - 1) continue;  // the next range's inventory page is in use
        const std::uint64_t lastUsed = highest ? sequence * pagesPerInventory + *highest : number;
        return lastUsed < wholePages ? std::string() : refusal(lastUsed);
    }
}

}  // namespace zemvalkorta
