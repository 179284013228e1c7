// A build step, not part of the program: writes the program's icon, one PNG per size, as a C++
// header of ARGB32 pixels, so that the program carries it already decoded and reads no image at
// start. Usage: IconPixels HEADER PNG...   (each PNG square, one size each)

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s HEADER PNG...\n", argv[0]);
        return 2;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    QTextStream out(&file);
    out << "// Made by the build (src/vcl/qt/IconPixels.cpp) from the icon's PNGs: do not edit.\n"
           "// Each size of the program's icon as 32-bit pixels 0xAARRGGBB, each colour already\n"
           "// multiplied by its alpha as Qt keeps pixmaps, one row of the image per line, top to\n"
           "// bottom.\n"
           "#pragma once\n\n"
           "#include <array>\n#include <cstdint>\n\n"
           "struct TIconPixels {\n    int size;\n    const std::uint32_t* pixels;\n};\n";
    QStringList table;
    for (int i = 2; i < argc; ++i) {
        QImage image(QString::fromLocal8Bit(argv[i]));
        if (image.isNull() || image.width() != image.height()) {
            std::fprintf(stderr, "%s: %s is not a square image\n", argv[0], argv[i]);
            return 1;
        }
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        const int size = image.width();
        out << "\ninline constexpr std::uint32_t iconPixels" << size << "[] = {\n";
        for (int y = 0; y < size; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            out << "   ";
            for (int x = 0; x < size; ++x)
                out << " 0x" << QString::number(row[x], 16).rightJustified(8, u'0') << ',';
            out << '\n';
        }
        out << "};\n";
        table << QStringLiteral("{%1, iconPixels%1}").arg(size);
    }
    out << "\ninline constexpr std::array<TIconPixels, " << table.size() << "> iconImages{{\n    "
        << table.join(QStringLiteral(",\n    ")) << ",\n}};\n";
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
