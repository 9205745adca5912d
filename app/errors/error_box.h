// SPDX-License-Identifier: GPL-3.0-or-later
// The error box: where the window shows an error the user must see. Tests put a sink in its place
// to see what would have been shown, without a modal box.
#pragma once

#include <QString>
#include <functional>

namespace vantrel {

using ErrorSink = std::function<void(const QString &message)>;

// Replaces the box (QMessageBox::critical) by the sink; an empty sink brings the box back.
void SetErrorSink(ErrorSink sink);
// Shows the message in the box, or hands it to the sink; a warning on stderr without an application.
void ShowError(const QString &message);

}  // namespace vantrel
