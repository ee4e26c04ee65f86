#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <array>

namespace Tarvelink {

// Telnet command bytes and the options this client uses.
namespace Telnet {
constexpr quint8 Se = 240;
constexpr quint8 Sb = 250;
constexpr quint8 Will = 251;
constexpr quint8 Wont = 252;
constexpr quint8 Do = 253;
constexpr quint8 Dont = 254;
constexpr quint8 Iac = 255;

constexpr quint8 Binary = 0;
constexpr quint8 SuppressGoAhead = 3;
constexpr quint8 ComPortOption = 44;
} // namespace Telnet

// Command codes of the serial port control option; the server answers each
// with the code plus ServerOffset.
namespace ComPort {
constexpr quint8 SetBaudRate = 1;
constexpr quint8 SetDataSize = 2;
constexpr quint8 SetParity = 3;
constexpr quint8 SetStopSize = 4;
constexpr quint8 SetControl = 5;
constexpr quint8 NotifyLineState = 6;
constexpr quint8 NotifyModemState = 7;
constexpr quint8 ServerOffset = 100;

// Values of SetControl.
constexpr quint8 BreakOn = 5;
constexpr quint8 BreakOff = 6;
constexpr quint8 DtrOn = 8;
constexpr quint8 DtrOff = 9;
constexpr quint8 RtsOn = 11;
constexpr quint8 RtsOff = 12;
} // namespace ComPort

// One Telnet command found in the stream. command is Will, Wont, Do or Dont
// with the option it names; Sb with the option and the bytes up to IAC SE
// (IAC IAC undone); or any other byte that followed an IAC, alone.
struct TelnetEvent {
    quint8 command = 0;
    quint8 option = 0;
    QByteArray data;
    friend bool operator==(const TelnetEvent &, const TelnetEvent &) = default;
};

struct TelnetChunk {
    QByteArray payload;
    QList<TelnetEvent> events;
};

// Splits a received Telnet stream into the device's bytes and the commands
// between them. Commands may be cut anywhere by the network; the part seen
// so far is kept until the next feed.
class TelnetDecoder {
public:
    TelnetChunk feed(QByteArrayView bytes);

private:
    enum class State { Data, Iac, Negotiation, SubOption, Sub, SubIac };
    void take(quint8 byte, TelnetChunk &chunk);

    State m_state = State::Data;
    quint8 m_command = 0;
    quint8 m_option = 0;
    QByteArray m_sub;
};

// Device bytes as they go on the wire: every 0xFF doubled.
QByteArray EscapeIac(QByteArrayView bytes);

// IAC SB COM-PORT-OPTION code payload IAC SE, with 0xFF bytes doubled.
QByteArray ComPortSubnegotiation(quint8 code, QByteArrayView payload);

// Option negotiation in the manner of RFC 1143, without ever switching an
// agreed option off: options named at construction are offered and
// accepted, every other one is refused, and a request already answered is
// not answered again, so two sides offering at once never loop.
class TelnetOptions {
public:
    enum class State { No, WantYes, Yes };

    // local: options this side performs (WILL); remote: options it asks of
    // the peer (DO).
    TelnetOptions(QList<quint8> local, QList<quint8> remote);

    // The opening offers: WILL for each local option, DO for each remote one.
    QByteArray offer();
    // The reply to a WILL, WONT, DO or DONT from the peer; often nothing.
    QByteArray answer(quint8 command, quint8 option);

    State local(quint8 option) const { return m_local[option]; }
    State remote(quint8 option) const { return m_remote[option]; }

private:
    QList<quint8> m_wantedLocal;
    QList<quint8> m_wantedRemote;
    std::array<State, 256> m_local{};
    std::array<State, 256> m_remote{};
};

} // namespace Tarvelink
