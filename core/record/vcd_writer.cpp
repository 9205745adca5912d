// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a recording as a value change dump: header, initial values, then one time stamp per capture
// that changes a value.
#include "record/vcd_writer.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "text/safe_file_write.h"

namespace vantrel {

namespace {

// Identifier codes: printable ASCII from '!' to '~', shortest first.
std::string identifier(std::size_t index) {
    std::string code;
    do {
        code += static_cast<char>('!' + index % 94);
        index /= 94;
    } while (index-- > 0);
    return code;
}

class Buffer {
public:
    explicit Buffer(std::ostream &out) : FOut(out) { FText.reserve(kFlushAt + 256); }
    ~Buffer() { flush(); }
    void put(char c) { FText.push_back(c); }
    void put(const std::string &s) { FText += s; }
    void number(std::uint64_t n) {
        char digits[24];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n);
        while (k) FText.push_back(digits[--k]);
    }
    void maybeFlush() {
        if (FText.size() >= kFlushAt) flush();
    }
    void flush() {
        FOut.write(FText.data(), static_cast<std::streamsize>(FText.size()));
        FText.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;
    std::ostream &FOut;
    std::string FText;
};

}  // namespace

std::string vcdName(const std::string &text) {
    std::string name;
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            name += c;
        else if (c != ')' && c != ']' && (name.empty() || name.back() != '_'))
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "_" : name;
}

void writeVcd(std::ostream &out, const TRecording &recording, const std::vector<int> &chosen) {
    std::vector<int> signals = chosen;
    if (signals.empty()) {
        signals.resize(static_cast<std::size_t>(recording.SignalCount()));
        std::iota(signals.begin(), signals.end(), 0);
    }
    Buffer buf(out);
    buf.put("$date recorded by vantrelscan $end\n$version vantrel boundary scan $end\n$timescale 1us $end\n");
    // One scope per chip, in the order the chips first appear; names unique within a scope.
    std::vector<std::string> codes(signals.size());
    std::vector<std::string> chips;
    for (const int s : signals)
        if (std::find(chips.begin(), chips.end(), recording.Signal(s).chip) == chips.end())
            chips.push_back(recording.Signal(s).chip);
    for (const auto &chip : chips) {
        buf.put("$scope module " + vcdName(chip) + " $end\n");
        std::map<std::string, int> used;
        for (std::size_t i = 0; i < signals.size(); ++i) {
            const TRecordedSignal &signal = recording.Signal(signals[i]);
            if (signal.chip != chip) continue;
            codes[i] = identifier(i);
            // Readers that flatten scopes (PulseView, sigrok-cli) still tell the chips apart.
            std::string name = chips.size() > 1 ? vcdName(chip) + "_" + vcdName(signal.name) : vcdName(signal.name);
            if (const int n = used[name]++; n > 0) name.append(1, '_').append(std::to_string(n + 1));
            buf.put("$var wire 1 " + codes[i] + " " + name + " $end\n");
        }
        buf.put("$upscope $end\n");
    }
    buf.put("$enddefinitions $end\n");
    if (recording.Empty()) return;

    const std::uint64_t begin = recording.Begin(), end = recording.End();
    const std::int64_t origin = recording.Time(begin);
    std::vector<TLevel> last(signals.size());
    buf.put("#0\n$dumpvars\n");
    for (std::size_t i = 0; i < signals.size(); ++i) {
        last[i] = recording.Level(signals[i], begin);
        buf.put(levelText(last[i])[0]);
        buf.put(codes[i]);
        buf.put('\n');
    }
    buf.put("$end\n");
    std::uint64_t lastTime = 0, stampedSeq = begin;
    recording.ForEachChange(signals, [&](std::uint64_t seq, std::size_t i, TLevel level) {
        if (seq != stampedSeq) {
            const auto micros = static_cast<std::uint64_t>((recording.Time(seq) - origin) / 1000);
            lastTime = std::max(micros, lastTime + 1);
            buf.maybeFlush();
            buf.put('#');
            buf.number(lastTime);
            buf.put('\n');
            stampedSeq = seq;
        }
        buf.put(levelText(level)[0]);
        buf.put(codes[i]);
        buf.put('\n');
    });
    const auto endMicros = static_cast<std::uint64_t>((recording.Time(end - 1) - origin) / 1000);
    buf.put('#');
    buf.number(std::max(endMicros, lastTime + 1));
    buf.put('\n');
}

void saveVcd(const std::filesystem::path &file, const TRecording &recording, const std::vector<int> &signals) {
    SafeFileStream out(file);
    writeVcd(out, recording, signals);
    out.commit();
}

}  // namespace vantrel
