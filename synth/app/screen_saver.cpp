/*
 * Holds the session bus's screen saver inhibit cookie. inhibit() asks the
 * org.freedesktop.ScreenSaver service for one and keeps it; release() hands it back and clears it.
 * Built without D-Bus, both calls do nothing.
 */
#include "synth/app/screen_saver.h"

#ifdef KVXWIN_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#endif

namespace synth::app {

#ifdef KVXWIN_HAVE_DBUS
namespace {
constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
}  // namespace

void ScreenSaverInhibitor::inhibit() {
    // A cookie already held means the saver is already inhibited. Asking again would replace the
    // kept cookie, and the first one would never be released.
    if (cookie_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kService), bus);
    if (!saver.isValid()) return;
    // The call waits at most one second, so a service that does not answer cannot hang the player.
    saver.setTimeout(1000);
    QDBusReply<uint> reply = saver.call(QStringLiteral("Inhibit"), QStringLiteral("kvxwin"), QStringLiteral("playing"));
    if (reply.isValid()) cookie_ = reply.value();
}

void ScreenSaverInhibitor::release() {
    if (!cookie_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kService), bus);
        saver.setTimeout(1000);
        if (saver.isValid()) saver.call(QStringLiteral("UnInhibit"), *cookie_);
    }
    // The cookie is cleared even when the bus or the service is gone. held() then turns false, and
    // a later inhibit() asks anew.
    cookie_.reset();
}
#else
void ScreenSaverInhibitor::inhibit() {}
void ScreenSaverInhibitor::release() {}
#endif

}  // namespace synth::app
