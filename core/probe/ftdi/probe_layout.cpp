// SPDX-License-Identifier: GPL-3.0-or-later
// Layout files: "key = value" lines, '#' comments; every value checked against the chip and the
// JTAG pins before a layout is used on hardware.
#include "probe/ftdi/probe_layout.h"

#include <charconv>
#include <map>

#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel {

namespace {

namespace key {
constexpr std::string_view name = "name";
constexpr std::string_view description = "description";
constexpr std::string_view vid = "vid";
constexpr std::string_view pid = "pid";
constexpr std::string_view product = "product";
constexpr std::string_view generic = "generic";
constexpr std::string_view autoSelect = "auto";
constexpr std::string_view chip = "chip";
constexpr std::string_view channel = "channel";
constexpr std::string_view lowValue = "low.value";
constexpr std::string_view lowDirection = "low.direction";
constexpr std::string_view highValue = "high.value";
constexpr std::string_view highDirection = "high.direction";
constexpr std::string_view trst = "trst";
constexpr std::string_view trstEnable = "trst.enable";
constexpr std::string_view srst = "srst";
constexpr std::string_view srstEnable = "srst.enable";
constexpr std::string_view enable = "enable";
constexpr std::string_view led = "led";
constexpr std::string_view maxTck = "tck.max";
constexpr std::string_view all[] = {
    name,         description, vid,           pid,  product,    generic, autoSelect, chip,   channel, lowValue,
    lowDirection, highValue,   highDirection, trst, trstEnable, srst,    srstEnable, enable, led,     maxTck};
}  // namespace key

namespace word {
constexpr std::string_view lowByte = "low";
constexpr std::string_view highByte = "high";
constexpr std::string_view activeLow = "active-low";
constexpr std::string_view activeHigh = "active-high";
constexpr std::string_view pushPull = "push-pull";
constexpr std::string_view openDrain = "open-drain";
constexpr std::string_view yes = "yes";
constexpr std::string_view no = "no";
}  // namespace word

constexpr char commentMark = '#';
constexpr std::uint8_t jtagPinsMask = 0x0F;
constexpr std::uint8_t jtagOutputsMask = 0x0B;  // TCK, TDI, TMS

struct Entry {
    std::string value;
    int line = 0;
};

// A '#' at the start of a line or after a blank starts a comment.
std::string_view withoutComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == commentMark && (i == 0 || static_cast<unsigned char>(line[i - 1]) <= 32))
            return line.substr(0, i);
    return line;
}

// "text" with its quotes; built by appending, which also spares GCC 12 a false -Wrestrict.
std::string quoted(std::string_view text) {
    std::string result(1, '"');
    result += text;
    result += '"';
    return result;
}

std::string hexByte(std::uint8_t v) {
    constexpr char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[v >> 4] + digits[v & 15];
}

bool nameIsPlain(std::string_view name) {
    for (const char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return !name.empty();
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
        const std::size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > 32) ++i;
        if (i > start) result.push_back(text.substr(start, i - start));
    }
    return result;
}

std::vector<std::string_view> commaList(std::string_view text) {
    std::vector<std::string_view> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        items.push_back(trimmed(text.substr(start, comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

class LayoutReader {
public:
    LayoutReader(std::string_view text, const std::string &file) : file_(file) { collect(text); }

    ProbeLayout read() {
        layout_.file = file_;
        readIdentity();
        readChip();
        readGpio();
        readSignals();
        checkPinsAgainstGpio();
        readClock();
        return layout_;
    }

private:
    const std::string &file_;
    std::map<std::string, Entry, std::less<>> entries_;
    ProbeLayout layout_;
    // Every pin a signal, an enable or the LED takes, with the key that took it.
    std::vector<std::pair<GpioPin, std::string_view>> usedPins_;

    [[noreturn]] void fail(int line, const std::string &message) const { throw ESourceError(file_, line, message); }
    [[noreturn]] void fail(std::string_view k, const std::string &message) const {
        fail(lineOf(k), std::string(k) + ": " + message);
    }

    void collect(std::string_view text) {
        int lineNo = 0;
        for (const std::string_view raw : splitLines(text)) {
            ++lineNo;
            const std::string_view line = trimmed(withoutComment(raw));
            if (line.empty()) continue;
            const std::size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                fail(lineNo, "expected \"key = value\", found \"" + std::string(line) + "\"");
            const std::string k = lowerAscii(trimmed(line.substr(0, eq)));
            const std::string_view value = trimmed(line.substr(eq + 1));
            if (!known(k)) fail(lineNo, "unknown key \"" + k + "\"");
            if (const auto it = entries_.find(k); it != entries_.end())
                fail(lineNo, quoted(k) + " given again (first on line " + std::to_string(it->second.line) + ")");
            if (value.empty()) fail(lineNo, k + ": no value");
            entries_[k] = {std::string(value), lineNo};
        }
    }

    static bool known(std::string_view k) {
        for (const auto candidate : key::all)
            if (candidate == k) return true;
        return false;
    }

    const Entry *find(std::string_view k) const {
        const auto it = entries_.find(k);
        return it == entries_.end() ? nullptr : &it->second;
    }
    int lineOf(std::string_view k) const {
        const Entry *e = find(k);
        return e ? e->line : 0;
    }
    const std::string &required(std::string_view k) const {
        const Entry *e = find(k);
        if (!e) fail(0, "the key \"" + std::string(k) + "\" is missing");
        return e->value;
    }

    std::uint32_t number(std::string_view k, std::string_view text, std::uint32_t max) const {
        int base = 10;
        std::string_view digits = text;
        if (startsWithNoCase(text, "0x")) {
            base = 16;
            digits = text.substr(2);
        } else if (startsWithNoCase(text, "0b")) {
            base = 2;
            digits = text.substr(2);
        }
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
            fail(k, quoted(text) + " is not a number");
        if (v > max) fail(k, std::string(text) + " is larger than " + std::to_string(max));
        return static_cast<std::uint32_t>(v);
    }

    bool flag(std::string_view k, bool otherwise) const {
        const Entry *e = find(k);
        if (!e) return otherwise;
        if (equalsNoCase(e->value, word::yes)) return true;
        if (equalsNoCase(e->value, word::no)) return false;
        fail(k, "expected yes or no, found \"" + e->value + "\"");
    }

    void readIdentity() {
        layout_.name = required(key::name);
        layout_.nameLine = lineOf(key::name);
        if (!nameIsPlain(layout_.name))
            fail(key::name, quoted(layout_.name) + " may hold only letters, digits, '-', '_' and '.'");
        layout_.description = required(key::description);
        layout_.generic = flag(key::generic, false);
        layout_.autoSelect = flag(key::autoSelect, true);
        if (const Entry *e = find(key::product)) layout_.product = e->value;
        const Entry *vid = find(key::vid);
        const Entry *pid = find(key::pid);
        if (vid) layout_.vid = static_cast<std::uint16_t>(number(key::vid, vid->value, 0xFFFF));
        if (pid) layout_.pid = static_cast<std::uint16_t>(number(key::pid, pid->value, 0xFFFF));
        if (!vid != !pid) fail(vid ? key::vid : key::pid, "vid and pid go together");
        if (!vid && !layout_.generic) fail(0, "a layout needs vid and pid, unless it is generic");
        if (!vid && !layout_.product.empty()) fail(key::product, "a product string needs vid and pid");
    }

    void readChip() {
        const std::string &chipName = required(key::chip);
        const auto chip = chipByName(chipName);
        if (!chip) fail(key::chip, "unknown chip \"" + chipName + "\" (ft2232d, ft2232h, ft4232h or ft232h)");
        layout_.chip = *chip;
        const auto &info = chipInfo(*chip);
        for (const std::string_view item : commaList(required(key::channel))) {
            if (item.size() != 1 || upperAscii(item)[0] < 'A' || upperAscii(item)[0] > 'H')
                fail(key::channel, quoted(item) + " is not a channel letter");
            const int index = upperAscii(item)[0] - 'A';
            if (!hasMpsse(*chip, index))
                fail(key::channel, std::string("channel ") + channelLetter(index) + " of the " +
                                       std::string(info.displayName) + " has no MPSSE");
            for (const int seen : layout_.channels)
                if (seen == index) fail(key::channel, std::string("channel ") + channelLetter(index) + " twice");
            layout_.channels.push_back(index);
        }
    }

    void readGpio() {
        layout_.low.value = static_cast<std::uint8_t>(number(key::lowValue, required(key::lowValue), 0xFF));
        layout_.low.direction = static_cast<std::uint8_t>(number(key::lowDirection, required(key::lowDirection), 0xFF));
        if ((layout_.low.direction & tdoPin.mask()) != 0)
            fail(key::lowDirection, "bit 2 is TDO, an input; it cannot be an output");
        if ((layout_.low.direction & jtagOutputsMask) != jtagOutputsMask)
            fail(key::lowDirection, "bits 0, 1 and 3 (TCK, TDI, TMS) must be outputs");
        if ((layout_.low.value & tckPin.mask()) != 0) fail(key::lowValue, "bit 0 is TCK, which idles low");
        const std::uint8_t highMask = chipInfo(layout_.chip).highByteMask;
        for (const auto k : {key::highValue, key::highDirection}) {
            const Entry *e = find(k);
            if (!e) continue;
            const auto v = static_cast<std::uint8_t>(number(k, e->value, 0xFF));
            if ((v & ~highMask) != 0) fail(k, highByteMessage(v));
            (k == key::highValue ? layout_.high.value : layout_.high.direction) = v;
        }
    }

    std::string highByteMessage(std::uint8_t v) const {
        const auto &info = chipInfo(layout_.chip);
        if (info.highByteMask == 0) return "the " + std::string(info.displayName) + " has no high GPIO byte";
        return hexByte(v) + " has bits outside the " + std::string(info.displayName) + "'s high GPIO byte (" +
               hexByte(info.highByteMask) + ")";
    }

    GpioPin pin(std::string_view k, std::string_view text) {
        const std::size_t dot = text.find('.');
        const std::string_view byte = text.substr(0, dot);
        const bool high = equalsNoCase(byte, word::highByte);
        if (dot == std::string_view::npos || (!high && !equalsNoCase(byte, word::lowByte)))
            fail(k, quoted(text) + " is not a pin (low.N or high.N)");
        const std::uint32_t bit = number(k, text.substr(dot + 1), 0xFF);
        if (bit > 7) fail(k, "bit " + std::to_string(bit) + " of a byte: bits are 0 to 7");
        const GpioPin p{high, static_cast<int>(bit)};
        if (!high && (p.mask() & jtagPinsMask) != 0)
            fail(k, "bit " + std::to_string(bit) + " of the low byte is a JTAG pin (TCK, TDI, TDO, TMS: bits 0 to 3)");
        if (high && (p.mask() & chipInfo(layout_.chip).highByteMask) == 0) fail(k, highByteMessage(p.mask()));
        for (const auto &[other, by] : usedPins_)
            if (other == p) fail(k, std::string(text) + " is taken by " + std::string(by) + " already");
        usedPins_.emplace_back(p, k);
        return p;
    }

    bool level(std::string_view k, std::string_view text) const {
        if (equalsNoCase(text, word::activeHigh)) return true;
        if (equalsNoCase(text, word::activeLow)) return false;
        fail(k, "expected active-low or active-high, found \"" + std::string(text) + "\"");
    }

    // "low.5 active-low"
    GpioLevel pinLevel(std::string_view k, std::string_view text) {
        const auto w = words(text);
        if (w.size() != 2) fail(k, "expected a pin and its level, as in \"low.5 active-low\"");
        const GpioPin p = pin(k, w[0]);
        return {p, level(k, w[1])};
    }

    // "low.5 active-low [push-pull|open-drain]"
    std::optional<ResetSignal> resetSignal(std::string_view k, std::string_view enableKey) {
        const Entry *e = find(k);
        const Entry *en = find(enableKey);
        if (!e) {
            if (en) fail(enableKey, "an enable without " + std::string(k));
            return std::nullopt;
        }
        const auto w = words(e->value);
        if (w.size() < 2 || w.size() > 3)
            fail(k, "expected a pin, its level and optionally push-pull or open-drain, as in \"high.0 active-low\"");
        ResetSignal signal;
        signal.line = {pin(k, w[0]), level(k, w[1])};
        if (w.size() == 3) {
            signal.openDrain = equalsNoCase(w[2], word::openDrain);
            if (!signal.openDrain && !equalsNoCase(w[2], word::pushPull))
                fail(k, "expected push-pull or open-drain, found \"" + std::string(w[2]) + "\"");
        }
        if (en) signal.enable = pinLevel(enableKey, en->value);
        return signal;
    }

    void readSignals() {
        layout_.trst = resetSignal(key::trst, key::trstEnable);
        layout_.srst = resetSignal(key::srst, key::srstEnable);
        if (const Entry *e = find(key::enable))
            for (const std::string_view item : commaList(e->value))
                layout_.enables.push_back(pinLevel(key::enable, item));
        if (const Entry *e = find(key::led)) layout_.led = pinLevel(key::led, e->value);
    }

    const GpioByte &byteOf(const GpioPin &p) const { return p.high ? layout_.high : layout_.low; }
    bool isOutput(const GpioPin &p) const { return (byteOf(p).direction & p.mask()) != 0; }
    bool valueOf(const GpioPin &p) const { return (byteOf(p).value & p.mask()) != 0; }
    static std::string place(const GpioPin &p) {
        return std::string(p.high ? word::highByte : word::lowByte) + "." + std::to_string(p.bit);
    }

    // The GPIO bytes are the pins in use: every driver an output, resets released, buffers on.
    void checkPinsAgainstGpio() const {
        for (const auto &[k, signal] : {std::pair{key::trst, &layout_.trst}, std::pair{key::srst, &layout_.srst}}) {
            if (!*signal) continue;
            const GpioLevel &line = (*signal)->line;
            if ((*signal)->openDrain) {
                if (isOutput(line.pin))
                    fail(k, place(line.pin) + " is open-drain: released it is an input, not an output");
            } else {
                expectOutput(k, line.pin);
                if (valueOf(line.pin) == line.activeHigh)
                    fail(k, place(line.pin) + " starts asserted in the GPIO value");
            }
            if (const auto &en = (*signal)->enable) {
                const std::string enableKey = std::string(k) + ".enable";
                expectOutput(enableKey, en->pin);
                if (valueOf(en->pin) == en->activeHigh)
                    fail(enableKey, place(en->pin) + " starts enabled in the GPIO value; the line is released");
            }
        }
        for (const GpioLevel &en : layout_.enables) {
            expectOutput(key::enable, en.pin);
            if (valueOf(en.pin) != en.activeHigh)
                fail(key::enable, place(en.pin) + " is off in the GPIO value, which holds the pins in use");
        }
        if (layout_.led) expectOutput(key::led, layout_.led->pin);
    }

    void expectOutput(std::string_view k, const GpioPin &p) const {
        if (!isOutput(p))
            fail(k, place(p) + " is not an output in " + std::string(p.high ? key::highDirection : key::lowDirection));
    }

    void readClock() {
        const Entry *e = find(key::maxTck);
        if (!e) return;
        const std::uint32_t chipMax = chipMaxTck(layout_.chip);
        layout_.maxTck = frequency(e->value);
        if (layout_.maxTck == 0) fail(key::maxTck, "a highest TCK of 0 Hz");
        if (layout_.maxTck > chipMax)
            fail(key::maxTck, "the " + std::string(chipInfo(layout_.chip).displayName) + " makes at most " +
                                  std::to_string(chipMax) + " Hz");
    }

    // "6000000", "6 MHz", "500 kHz", "7.5MHz"
    std::uint32_t frequency(std::string_view text) const {
        std::size_t end = 0;
        while (end < text.size() && (isDigit(text[end]) || text[end] == '.')) ++end;
        const std::string_view unit = trimmed(text.substr(end));
        std::uint64_t scale = 1;
        if (equalsNoCase(unit, "mhz"))
            scale = 1'000'000;
        else if (equalsNoCase(unit, "khz"))
            scale = 1'000;
        else if (!unit.empty() && !equalsNoCase(unit, "hz"))
            fail(key::maxTck, quoted(text) + " is not a frequency (Hz, kHz or MHz)");
        const std::string_view digits = text.substr(0, end);
        const std::size_t point = digits.find('.');
        const std::string_view whole = digits.substr(0, point);
        std::string_view fraction = point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);
        std::uint64_t value = number(key::maxTck, whole.empty() ? "0" : whole, 0xFFFFFFFFu) * scale;
        if (fraction.find('.') != std::string_view::npos || (whole.empty() && fraction.empty()))
            fail(key::maxTck, quoted(text) + " is not a frequency");
        for (std::uint64_t place = scale / 10; !fraction.empty(); place /= 10, fraction.remove_prefix(1)) {
            if (place == 0) fail(key::maxTck, quoted(text) + " is finer than one hertz");
            value += static_cast<std::uint64_t>(fraction[0] - '0') * place;
        }
        if (value > 0xFFFFFFFFu) fail(key::maxTck, quoted(text) + " is too high");
        return static_cast<std::uint32_t>(value);
    }
};

}  // namespace

std::uint32_t ProbeLayout::highestTck() const {
    return maxTck != 0 ? maxTck : chipMaxTck(chip);
}

ProbeLayout parseProbeLayout(std::string_view text, const std::string &file) {
    return LayoutReader(text, file).read();
}

}  // namespace vantrel
