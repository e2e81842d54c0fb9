// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Names and paths come from the instrument, from files and from the user's folders, and may hold
// any bytes. On their way to a person (a terminal, a dialog, a label) they must not be obeyed: a
// line end would split a warning line (or forge one), ESC, CSI (U+009B) and the other C0 and C1
// controls drive a terminal, and the bidirectional controls reorder what is shown around them.
// Such characters are written as \uXXXX (U+000A as \u000A), and so is every byte that is not
// UTF-8 (as \u00XX); other text, UTF-8 included, stays as it is. Escaped text is printable ASCII
// where it was escaped, so escaping it again changes nothing.
//
// A name or path is escaped where it is put into a message, so that the message's own line ends
// stay and those inside the name do not: "The file " + shownName(path) + " ...".

// A name or path (one line): line ends escaped too.
std::string shownName(const std::string& text);

// A whole message: its own line ends (U+000A) stay; everything else as shownName.
std::string shownText(const std::string& text);
