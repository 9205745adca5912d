// SPDX-License-Identifier: GPL-3.0-or-later
// vantrelscan render FILE.bsd --package NAME [--size WxH] [--states FILE] -o OUT.png: the package
// picture of a pin map, built and drawn exactly as the scan-chain panel does, without an adapter.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <optional>
#include <ostream>

#include "command_line.h"
#include "drawing/drawable_ic_pinout.h"
#include "drawing/package_model.h"
#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "qt_canvas.h"
#include "text/errors.h"
#include "text/safe_file_write.h"
#include "text/text_file.h"
#include "text/text_utils.h"
#include "text/utils.h"

namespace vantrelscan {

using namespace vantrel;

namespace {

constexpr int maxSide = 8192;  // keeps a mistyped size from allocating gigabytes

std::pair<int, int> parseSize(const std::string &text) {
    const std::string_view w = textBefore(text, 'x'), h = pascalPos('x', text) ? textAfter(text, 'x') : "";
    if (w.empty() || h.empty() || w.size() > 5 || h.size() > 5 || !IsNumeric(w) || !IsNumeric(h))
        throw UsageError("size \"" + text + "\" is not WIDTHxHEIGHT");
    const int width = StrToInt(w), height = StrToInt(h);
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        throw UsageError("size \"" + text + "\" must be between 1x1 and 8192x8192");
    return {width, height};
}

TDrawableICPinState parseState(std::string_view word) {
    const std::string w = lowerAscii(word);
    if (w == "on") return ISON;
    if (w == "off") return ISOFF;
    if (w == "z") return ISTRISTATE;
    if (w == "unknown") return ISUNKNOWN;
    throw EModelError("state \"" + std::string(word) + "\" is not on, off, z or unknown");
}

// Lines "PIN=STATE": PIN is a drawable pin's name (a list element's name is the port name and its
// index, e.g. VCC0) or a package pin number; blank lines and lines starting with # are skipped.
void applyStates(const std::string &fileName, TDrawableICPinout &pinout) {
    std::string content;
    try {
        content = readTextFile(fileName);
    } catch (const std::exception &e) {
        throw UsageError(std::string("states file: ") + e.what());
    }
    int lineNo = 0;
    for (const std::string_view line : splitLines(content)) {
        ++lineNo;
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        const std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
        if (!pascalPos('=', text)) throw UsageError(where + "expected PIN=STATE");
        const std::string_view pin = trimmed(textBefore(text, '='));
        TDrawableICPinState state;
        try {
            state = parseState(trimmed(textAfter(text, '=')));
        } catch (const std::exception &e) {
            throw UsageError(where + e.what());
        }
        const bool byNumber = !pin.empty() && IsNumeric(pin) && pin.size() < 10;
        const int number = byNumber ? StrToInt(pin) : 0;
        bool found = false;
        for (int i = 0; i < pinout.Count(); ++i) {
            TDrawableICPin *p = pinout.Get(i);
            if (byNumber ? p->FNumber == number : p->FName == pin) {
                p->FState = state;
                found = true;
            }
        }
        if (!found) throw UsageError(where + "no pin \"" + std::string(pin) + "\" in the package");
    }
}

bool hasPinMap(const TBSDLFile &file, const std::string &name) {
    const TEntityParameter *first = file.GetDeviceByIndex(0);
    return first && findPinMap(*first, name);
}

// The PNG bytes written to the file; a full disk or an unwritable place is an error.
void writeImage(const QImage &image, const std::string &output) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw UsageError("cannot encode the picture for " + output);
    try {
        writeFileSafely(output, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const EFileWriteError &e) {
        throw UsageError(e.what());
    }
}

// The layout the picture got, as the render line reports it.
std::string layoutText(const TLayoutChoice &choice) {
    return std::string(layoutName(choice.Layout)) + (choice.Guessed ? " (guessed)" : "");
}

}  // namespace

int runRender(const Args &argsIn, std::ostream &out) {
    static const std::string usage =
        "usage: vantrelscan render FILE.bsd --package NAME [--size WxH] [--states FILE] -o OUT.png";
    Args args = argsIn;
    const std::string package = takeOption(args, "--package", "");
    const auto [width, height] = parseSize(takeOption(args, "--size", "201x275"));
    const std::string statesFile = takeOption(args, "--states", "");
    const std::string output = takeOption(args, "-o", "");
    if (args.size() != 1 || package.empty() || output.empty()) throw UsageError(usage);

    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromFile(args[0]);
    if (file->GetDeviceCount() == 0) throw UsageError(args[0] + ": no entity");
    if (!hasPinMap(*file, package)) throw UsageError(args[0] + ": no pin map named \"" + package + "\"");
    TJTAGDevice device(std::move(file), 0);
    // A map that cannot be read fails with its file, line and entry before anything is drawn.
    PackageModel model(device, package);
    TDrawableICPinout &pinout = model.pinout();
    if (!statesFile.empty()) applyStates(statesFile, pinout);

    // Fonts need a GUI application; without a display the offscreen platform serves.
    static int argc = 1;
    static char appName[] = "vantrelscan";
    static char *argv[] = {appName, nullptr};
    std::optional<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app.emplace(argc, argv);
    } else if (!qGuiApp) {
        throw UsageError("render needs a GUI application object");
    }

    QImage image(width, height, QImage::Format_RGB32);
    {
        QtCanvas canvas(image);
        pinout.Draw(canvas, TRect{0, 0, width, height});
    }
    // A pin the layout could not place has no hit area: the picture would not show the package.
    for (int i = 0; i < pinout.Count(); ++i) {
        const TDrawableICPin *pin = pinout.Get(i);
        if (pin->FRect == TRect{})
            throw UsageError(args[0] + ": pin " + pin->FName + " (" + pin->FDesignator + ") of package " + package +
                             " cannot be placed in layout " + layoutText(pinout.Layout()) + "; nothing written");
    }
    writeImage(image, output);
    out << output << ": " << device.FName << ", " << package << ", " << pinout.Count() << " pins, layout "
        << layoutText(pinout.Layout()) << ", " << width << "x" << height << '\n';
    return 0;
}

}  // namespace vantrelscan
