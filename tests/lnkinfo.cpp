// Reads a Windows shortcut (.lnk) from its binary layout, without asking Windows or Wine, and
// prints what the installer test checks, one "field=value" a line: target, workdir, arguments,
// icon, iconindex, show and description. Usage: lnkinfo FILE.lnk
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bounds-checked little-endian reads: a damaged file is an error, never a read past its end.
class Bytes {
public:
    explicit Bytes(std::vector<unsigned char> data)
        : data_(std::move(data)) {}

    std::uint32_t u16(std::size_t at) const {
        need(at, 2);
        return static_cast<std::uint32_t>(data_[at] | data_[at + 1] << 8);
    }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
    unsigned char byte(std::size_t at) const {
        need(at, 1);
        return data_[at];
    }
    void need(std::size_t at, std::size_t count) const {
        if (at > data_.size() || count > data_.size() - at)
            throw std::runtime_error("the shortcut ends early");
    }

private:
    std::vector<unsigned char> data_;
};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16LE code units from at, as UTF-8; stops at a NUL when count is unbounded.
std::string Utf16(const Bytes& bytes, std::size_t at, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = bytes.u16(at + 2 * i);
        if (c == 0 && count == SIZE_MAX)
            break;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            const char32_t low = bytes.u16(at + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

// A NUL-terminated string in the system's code page, passed on byte for byte.
std::string CodePageString(const Bytes& bytes, std::size_t at) {
    std::string out;
    for (unsigned char c = bytes.byte(at); c != 0; c = bytes.byte(++at))
        out += static_cast<char>(c);
    return out;
}

struct Shortcut {
    std::string target;
    std::string workdir;
    std::string arguments;
    std::string icon;
    std::string description;
    std::int32_t iconIndex = 0;
    std::uint32_t show = 0;
};

enum LinkFlag : std::uint32_t {
    HasIdList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
};

// The local path the link info holds (volume and base path, plus the common suffix).
std::string LocalTarget(const Bytes& bytes, std::size_t info) {
    const std::uint32_t headerSize = bytes.u32(info + 4);
    const std::uint32_t flags = bytes.u32(info + 8);
    if ((flags & 0x1) == 0)
        throw std::runtime_error("the shortcut has no local target path");
    if (headerSize >= 0x24)
        return Utf16(bytes, info + bytes.u32(info + 0x1C), SIZE_MAX) +
               Utf16(bytes, info + bytes.u32(info + 0x20), SIZE_MAX);
    return CodePageString(bytes, info + bytes.u32(info + 0x10)) +
           CodePageString(bytes, info + bytes.u32(info + 0x18));
}

Shortcut Read(const Bytes& bytes) {
    static const unsigned char linkClsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0,
                                                0xC0, 0,    0,    0, 0, 0, 0, 0x46};
    if (bytes.u32(0) != 0x4C)
        throw std::runtime_error("not a shortcut: wrong header size");
    for (std::size_t i = 0; i < 16; ++i)
        if (bytes.byte(4 + i) != linkClsid[i])
            throw std::runtime_error("not a shortcut: wrong class id");

    Shortcut link;
    const std::uint32_t flags = bytes.u32(0x14);
    link.iconIndex = static_cast<std::int32_t>(bytes.u32(0x38));
    link.show = bytes.u32(0x3C);

    std::size_t at = 0x4C;
    if (flags & HasIdList)
        at += 2 + bytes.u16(at);
    if (flags & HasLinkInfo) {
        link.target = LocalTarget(bytes, at);
        at += bytes.u32(at);
    }
    // Each string is a count and that many characters. Wine counts a terminating NUL too and
    // writes it; Windows does neither, so trailing NULs are dropped.
    auto next = [&](LinkFlag flag) {
        if ((flags & flag) == 0)
            return std::string();
        const std::uint32_t count = bytes.u32(at) & 0xFFFF;
        at += 2;
        std::string text;
        if (flags & IsUnicode) {
            text = Utf16(bytes, at, count);
            at += 2 * std::size_t{count};
        } else {
            bytes.need(at, count);
            for (std::size_t i = 0; i < count; ++i)
                text += static_cast<char>(bytes.byte(at + i));
            at += count;
        }
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    };
    link.description = next(HasName);
    next(HasRelativePath);
    link.workdir = next(HasWorkingDir);
    link.arguments = next(HasArguments);
    link.icon = next(HasIconLocation);
    return link;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lnkinfo FILE.lnk\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "lnkinfo: cannot open " << argv[1] << '\n';
        return 1;
    }
    try {
        const Shortcut link = Read(Bytes({std::istreambuf_iterator<char>(file), {}}));
        std::cout << "target=" << link.target << '\n'
                  << "workdir=" << link.workdir << '\n'
                  << "arguments=" << link.arguments << '\n'
                  << "icon=" << link.icon << '\n'
                  << "iconindex=" << link.iconIndex << '\n'
                  << "show=" << link.show << '\n'
                  << "description=" << link.description << '\n';
    } catch (const std::exception& error) {
        std::cerr << "lnkinfo: " << argv[1] << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
