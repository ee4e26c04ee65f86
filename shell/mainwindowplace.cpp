/*
 * Turns the [MainWindow] section into a place and back, using the place keys shared with the side
 * windows. The maximised flag is written as 1 or 0 and is true only when 1 is read.
 */
#include "mainwindowplace.h"

#include "platform/core/profile.h"
#include "terminal/sidewindowplace.h"

namespace Tarvelink {

namespace {

const QString SectionName = QStringLiteral("MainWindow");
const QString MaximisedKey = QStringLiteral("Maximized");
constexpr int FlagBufferSize = 16;

} // namespace

MainWindowPlace ReadMainWindowPlace(const QString &path) {
    const ProfileSectionReader section(SectionName, path);
    return {ReadPlaceKeys(section), section.number(MaximisedKey, FlagBufferSize, 0, 0, 1) == 1};
}

ProfileSection MainWindowSection(const MainWindowPlace &place) {
    ProfileSection section{SectionName, {}};
    // The maximised flag is left out too when there is no rectangle.
    if (place.normal.isEmpty())
        return section;
    AddPlaceKeys(section, place.normal);
    section.keys.emplace_back(MaximisedKey,
                              place.maximised ? QStringLiteral("1") : QStringLiteral("0"));
    return section;
}

} // namespace Tarvelink
