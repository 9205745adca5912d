// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/interconnect_wording.h"

namespace vantrel {
namespace {

const char *kindId(FaultKind kind) {
    switch (kind) {
        case FaultKind::Short:
            return "short";
        case FaultKind::Open:
            return "open";
        case FaultKind::Stuck0:
            return "stuck0";
        case FaultKind::Stuck1:
            return "stuck1";
    }
    return "open";
}

const char *wiredText(Wired wired) {
    switch (wired) {
        case Wired::And:
            return " (low wins: wired-AND)";
        case Wired::Or:
            return " (high wins: wired-OR)";
        case Wired::None:
            break;
    }
    return "";
}

class Words {
public:
    Words(const BoundBoard &board, const std::vector<int> &testable) : board_(board), testable_(testable) {}
    const BoardNet &net(int n) const { return board_.nets[static_cast<size_t>(testable_[static_cast<size_t>(n)])]; }
    const BoardPin &pin(int p) const { return board_.pins[static_cast<size_t>(p)]; }
    std::string netWithPins(int n) const { return "net " + net(n).name + " (" + board_.netMembersText(net(n)) + ")"; }
    std::string pinList(const std::vector<int> &pins) const {
        std::string text;
        for (const int p : pins) text += (text.empty() ? "" : ", ") + pin(p).text();
        return text;
    }
    std::string netNames(const std::vector<int> &nets) const {
        std::string text;
        for (size_t i = 0; i < nets.size(); ++i)
            text += (i == 0 ? "" : i + 1 == nets.size() ? " and " : ", ") + net(nets[i]).name;
        return text;
    }
    std::string cause(const FaultCause &c) const {
        switch (c.kind) {
            case FaultKind::Short:
                return "short of nets " + netNames(c.nets) + wiredText(c.wired);
            case FaultKind::Stuck0:
                return "net " + netNames(c.nets) + " stuck at 0";
            case FaultKind::Stuck1:
                return "net " + netNames(c.nets) + " stuck at 1";
            case FaultKind::Open:
                return c.atDriver ? "the driver of net " + netNames(c.nets) + " off the net"
                                  : "a receiver of net " + netNames(c.nets) + " off the net";
        }
        return {};
    }

private:
    const BoundBoard &board_;
    const std::vector<int> &testable_;
};

}  // namespace

InterconnectFault describeFault(const BoundBoard &board, const std::vector<int> &testable, const Fault &fault) {
    const Words words(board, testable);
    InterconnectFault out;
    out.kind = kindId(fault.kind);
    out.wired = fault.wired == Wired::And ? "and" : fault.wired == Wired::Or ? "or" : "";
    for (const int n : fault.nets) out.nets.push_back(words.net(n).name);
    std::vector<int> pins = fault.pins;
    if (fault.kind == FaultKind::Open && fault.atDriver && !fault.nets.empty())
        pins.insert(pins.begin(), words.net(fault.nets.front()).driver);
    for (const int p : pins) out.pins.push_back(words.pin(p).ref + "." + words.pin(p).pin);

    const int first = fault.nets.empty() ? -1 : fault.nets.front();
    switch (fault.kind) {
        case FaultKind::Short: {
            out.text = "short: " + words.netWithPins(first);
            for (size_t i = 1; i < fault.nets.size(); ++i)
                out.text += (i == 1 ? " with " : " and ") + words.netWithPins(fault.nets[i]);
            out.text += wiredText(fault.wired);
            break;
        }
        case FaultKind::Open:
            if (fault.atDriver && fault.pins.size() == 1)  // one pin reads wrong: the break is on either side
                out.text = "open: " + words.pinList(fault.pins) + " does not follow net " + words.net(first).name +
                           "; it or the driver " + words.pin(words.net(first).driver).text() + " is off the net";
            else if (fault.atDriver)
                out.text = "open: net " + words.net(first).name + " does not follow its driver " +
                           words.pin(words.net(first).driver).text() + " (" + words.pinList(fault.pins) +
                           " read wrong)";
            else
                out.text = "open: " + words.pinList(fault.pins) + (fault.pins.size() == 1 ? " does" : " do") +
                           " not follow net " + words.net(first).name;
            break;
        case FaultKind::Stuck0:
        case FaultKind::Stuck1:
            out.text = std::string(fault.kind == FaultKind::Stuck0 ? "stuck at 0: " : "stuck at 1: ") +
                       words.netWithPins(first) + " stays " + (fault.kind == FaultKind::Stuck0 ? "low" : "high") +
                       " whatever " + words.pin(words.net(first).driver).text() + " drives";
            break;
    }
    const bool eitherSide = fault.kind == FaultKind::Open && fault.atDriver && fault.pins.size() == 1;
    for (const auto &alternative : fault.alternatives) {
        // The line says already that the receiver may be the one off the net.
        if (eitherSide && alternative.size() == 1 && alternative[0].kind == FaultKind::Open &&
            alternative[0].nets == fault.nets)
            continue;
        std::string text;
        for (const FaultCause &c : alternative) text += (text.empty() ? "" : " together with ") + words.cause(c);
        out.alternatives.push_back(text);
    }
    return out;
}

}  // namespace vantrel
