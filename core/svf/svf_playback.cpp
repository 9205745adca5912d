// SPDX-License-Identifier: GPL-3.0-or-later
// Playing a file in pieces: the readers keep their place between the pieces.
#include "svf/svf_playback.h"

#include <system_error>

namespace vantrel {

namespace fs = std::filesystem;

SvfPlayback::SvfPlayback(const fs::path &file, bool xsvf, ScanQueue &queue, SvfPlayOptions options)
    : name_(file.string()), queue_(&queue), player_(queue, std::move(options)) {
    const ProbeCapabilities caps = queue.backend().capabilities();
    if (xsvf) {
        summary_ = checkXsvfFile(file, &caps);
    } else {
        checkSvfFile(file, &caps);
    }
    in_ = openSvfFile(file);
    std::error_code ec;
    size_ = fs::file_size(file, ec);
    if (ec) size_ = 0;
    if (xsvf) {
        xsvf_.emplace(in_, name_);
    } else {
        svf_.emplace(in_, name_);
        interpreter_.emplace(name_);
    }
}

SvfPlayback::~SvfPlayback() = default;

bool SvfPlayback::step(int statements) {
    if (done_) return false;
    if (xsvf_) {
        int left = statements;
        bool paused = false;
        xsvf_->run(player_, [&] {
            paused = --left <= 0;
            return player_.failed() || paused;
        });
        if (paused && !player_.failed()) return true;
    } else {
        for (int k = 0; k < statements; ++k) {
            if (!svf_->next(statement_)) {
                finish();
                return false;
            }
            const bool isScan = statement_.command == SvfCommand::Sir || statement_.command == SvfCommand::Sdr;
            if (isScan) {
                ++summary_.scans;
                if (statement_.hasTdo) ++summary_.compared;
            }
            interpreter_->apply(statement_, player_);
            ++summary_.statements;
            if (player_.failed()) break;
        }
        if (!player_.failed()) return true;
    }
    finish();
    return false;
}

// The end of the file, or the mismatch that stopped it.
void SvfPlayback::finish() {
    done_ = true;
    if (player_.failed()) {
        summary_.passed = false;
        summary_.mismatch = player_.mismatch();
        return;
    }
    player_.finish();
}

void SvfPlayback::stop() {
    if (done_) return;
    done_ = true;
    player_.finish();
    queue_->moveTo(TAP_STATE_IDLE);
    queue_->flush();
}

std::uint64_t SvfPlayback::bytesRead() const {
    return xsvf_ ? xsvf_->bytesRead() : svf_->bytesRead();
}

int SvfPlayback::line() const {
    return svf_ ? svf_->line() : 0;
}

}  // namespace vantrel
