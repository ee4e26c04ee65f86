/*
 * Takes a Telnet stream apart, builds the messages that go back, and keeps the state of each
 * option. TelnetDecoder turns received bytes into payload and events; the command and option of a
 * negotiation event are what TelnetOptions::answer expects, and the bytes it returns are the reply
 * to send. Decoder and options share no state.
 */
#include "telnet.h"

#include <utility>

namespace Tarvelink {

namespace {

// A server has no reason to send long subnegotiations; past this the rest
// is dropped so a faulty one cannot grow memory without end.
constexpr qsizetype MaxSubnegotiation = 4096;

// The length is passed explicitly because the array has no terminator and an option may be 0.
QByteArray Command(quint8 command, quint8 option) {
    const char bytes[] = {char(Telnet::Iac), char(command), char(option)};
    return QByteArray(bytes, sizeof bytes);
}

// Relies on the four negotiation commands being consecutive, 251 to 254.
bool IsNegotiation(quint8 byte) {
    return byte >= Telnet::Will && byte <= Telnet::Dont;
}

using State = TelnetOptions::State;

// An unwanted option is refused with its state untouched. A wanted one becomes Yes, but only a
// change from No is answered: from WantYes the peer is agreeing to our own offer, and from Yes
// nothing is new.
QByteArray Accept(State &state, bool wanted, quint8 agree, quint8 refuse, quint8 option) {
    if (!wanted)
        return Command(refuse, option);
    const State before = std::exchange(state, State::Yes);
    return before == State::No ? Command(agree, option) : QByteArray();
}

// Only an option in force is acknowledged as off. From WantYes the peer has turned down our offer,
// which needs no reply.
QByteArray Decline(State &state, quint8 refuse, quint8 option) {
    const State before = std::exchange(state, State::No);
    return before == State::Yes ? Command(refuse, option) : QByteArray();
}

} // namespace

TelnetChunk TelnetDecoder::feed(QByteArrayView bytes) {
    TelnetChunk chunk;
    chunk.payload.reserve(bytes.size());
    for (const char byte : bytes)
        take(quint8(byte), chunk);
    return chunk;
}

void TelnetDecoder::take(quint8 byte, TelnetChunk &chunk) {
    switch (m_state) {
    case State::Data:
        if (byte == Telnet::Iac)
            m_state = State::Iac;
        else
            chunk.payload.append(char(byte));
        return;
    // The byte after an IAC decides: a second IAC is one 0xFF of payload, a negotiation command or
    // Sb needs more bytes, and anything else is complete by itself.
    case State::Iac:
        if (byte == Telnet::Iac) {
            chunk.payload.append(char(byte));
            m_state = State::Data;
        } else if (IsNegotiation(byte)) {
            m_command = byte;
            m_state = State::Negotiation;
        } else if (byte == Telnet::Sb) {
            m_state = State::SubOption;
        } else {
            chunk.events.append(TelnetEvent{byte, 0, {}});
            m_state = State::Data;
        }
        return;
    case State::Negotiation:
        chunk.events.append(TelnetEvent{m_command, byte, {}});
        m_state = State::Data;
        return;
    case State::SubOption:
        m_option = byte;
        m_sub.clear();
        m_state = State::Sub;
        return;
    case State::Sub:
        // Past the limit bytes are dropped but still scanned, so the closing IAC SE is found and
        // the decoder returns to payload.
        if (byte == Telnet::Iac)
            m_state = State::SubIac;
        else if (m_sub.size() < MaxSubnegotiation)
            m_sub.append(char(byte));
        return;
    case State::SubIac:
        if (byte == Telnet::Iac) {
            if (m_sub.size() < MaxSubnegotiation)
                m_sub.append(char(byte));
            m_state = State::Sub;
            return;
        }
        // The exchange hands over the collected bytes and leaves m_sub empty.
        chunk.events.append(TelnetEvent{Telnet::Sb, m_option, std::exchange(m_sub, QByteArray())});
        if (byte == Telnet::Se) {
            m_state = State::Data;
            return;
        }
        // Any other command ends the subnegotiation unterminated and is
        // itself obeyed, as if it followed an IAC in the data.
        m_state = State::Iac;
        // The call goes one level deep at most, since State::Iac never calls take. For example,
        // IAC SB 44 1 IAC WILL 0 gives an Sb event for option 44 with the byte 1, then a Will
        // event for option 0.
        take(byte, chunk);
        return;
    }
}

QByteArray EscapeIac(QByteArrayView bytes) {
    QByteArray escaped;
    escaped.reserve(bytes.size() + bytes.count(char(Telnet::Iac)));
    for (const char byte : bytes) {
        escaped.append(byte);
        if (quint8(byte) == Telnet::Iac)
            escaped.append(byte);
    }
    return escaped;
}

// Code and payload are escaped before the closing IAC SE is added, which must itself stay
// undoubled. Code 1 with payload 00 00 25 80 becomes FF FA 2C 01 00 00 25 80 FF F0.
QByteArray ComPortSubnegotiation(quint8 code, QByteArrayView payload) {
    QByteArray body(1, char(code));
    body.append(payload);
    QByteArray message = Command(Telnet::Sb, Telnet::ComPortOption);
    message.append(EscapeIac(body));
    message.append(char(Telnet::Iac));
    message.append(char(Telnet::Se));
    return message;
}

TelnetOptions::TelnetOptions(QList<quint8> local, QList<quint8> remote)
    : m_wantedLocal(std::move(local)), m_wantedRemote(std::move(remote)) {
    m_local.fill(State::No);
    m_remote.fill(State::No);
}

// Marks each option WantYes as it is offered, so a second call, or an option listed twice, does
// not offer it again.
QByteArray TelnetOptions::offer() {
    QByteArray offers;
    for (const quint8 option : m_wantedLocal) {
        if (m_local[option] == State::No) {
            m_local[option] = State::WantYes;
            offers.append(Command(Telnet::Will, option));
        }
    }
    for (const quint8 option : m_wantedRemote) {
        if (m_remote[option] == State::No) {
            m_remote[option] = State::WantYes;
            offers.append(Command(Telnet::Do, option));
        }
    }
    return offers;
}

// WILL and WONT speak of the peer's options, DO and DONT of ours, which selects the state table
// and the words of the reply.
QByteArray TelnetOptions::answer(quint8 command, quint8 option) {
    switch (command) {
    case Telnet::Will:
        return Accept(m_remote[option], m_wantedRemote.contains(option), Telnet::Do, Telnet::Dont,
                      option);
    case Telnet::Wont:
        return Decline(m_remote[option], Telnet::Dont, option);
    case Telnet::Do:
        return Accept(m_local[option], m_wantedLocal.contains(option), Telnet::Will, Telnet::Wont,
                      option);
    case Telnet::Dont:
        return Decline(m_local[option], Telnet::Wont, option);
    default:
        return {};
    }
}

} // namespace Tarvelink
