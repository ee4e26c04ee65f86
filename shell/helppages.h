#pragma once

#include <QString>
#include <QUrl>

namespace Tarvelink {

// The help pages are compiled in under ":/help"; a browser needs real files,
// so they are copied into a folder before they are opened.

// Copies every page into folder (created when missing), replacing older
// copies; returns the path of index.html, or an empty text on failure.
QString ExtractHelpPages(const QString &folder);

// The contents page, extracted into the user's cache folder (or the temporary
// folder when the cache cannot be written). Empty when both fail.
QUrl HelpContentsUrl();

} // namespace Tarvelink
