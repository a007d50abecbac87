/*
 * Keeps the registry of device types and the table of open devices, and routes both command faces
 * to devices under one mutex. Command messages go through dispatch, which checks that the block
 * fits the message, handles MCI_CLOSE itself and forwards the rest. Command strings are parsed,
 * open and close are handled here, and other verbs go to the device found by alias. The private
 * helpers open, close, find and findAlias take no lock and rely on their caller holding the mutex.
 */
#include "platform/mci/mci_system.h"

#include "platform/mci/mci_string.h"

#include <algorithm>

namespace platform::mci {

namespace {

// Type names and aliases are stored and compared in this form, which makes them case-insensitive
// for ASCII.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// MCI_OPEN and unknown messages give false, since OpenParms has its own overload and is not in the
// variant.
bool fits(std::uint32_t message, const CommandParms& parms) {
    switch (message) {
    case MCI_CLOSE:
    case MCI_STOP:
    case MCI_PAUSE:
    case MCI_RESUME:
        return std::holds_alternative<GenericParms*>(parms);
    case MCI_STATUS: return std::holds_alternative<StatusParms*>(parms);
    case MCI_SET: return std::holds_alternative<SetParms*>(parms);
    case MCI_PLAY: return std::holds_alternative<PlayParms*>(parms);
    case MCI_SEEK: return std::holds_alternative<SeekParms*>(parms);
    case MCI_GETDEVCAPS: return std::holds_alternative<GetDevCapsParms*>(parms);
    default: return false;
    }
}

}  // namespace

MciSystem::~MciSystem() {
    std::lock_guard lock(mutex_);
    // Each device gets close() before its unique_ptr is destroyed by clear().
    for (auto& [id, o] : open_) o.device->close();
    open_.clear();
}

void MciSystem::registerDeviceType(std::string name, std::uint32_t typeId, DeviceFactory factory) {
    std::lock_guard lock(mutex_);
    // Registering a name again replaces its number and factory.
    types_[lowered(name)] = Type{typeId, std::move(factory)};
}

MciSystem::Open* MciSystem::find(DeviceId id) {
    auto it = open_.find(id);
    return it == open_.end() ? nullptr : &it->second;
}

DeviceId MciSystem::findAlias(std::string_view alias) const {
    const std::string a = lowered(alias);
    for (const auto& [id, o] : open_)
        if (o.alias == a) return id;
    // 0 can mean "none" because nextId_ starts at 1.
    return 0;
}

DeviceId MciSystem::deviceId(std::string_view alias) const {
    std::lock_guard lock(mutex_);
    return findAlias(alias);
}

MciError MciSystem::open(std::string type, std::string element, std::string alias, DeviceId& id) {
    type = lowered(type);
    auto t = types_.find(type);
    if (t == types_.end()) return MCIERR_INVALID_DEVICE_NAME;
    // The default alias is the element when given, else the type, so "open cdaudio" gets the alias
    // "cdaudio".
    if (alias.empty()) alias = element.empty() ? type : element;
    alias = lowered(alias);
    // Checks run in this order: unknown type, alias taken, type already open; the factory runs
    // only after all of them pass.
    if (findAlias(alias) != 0) return MCIERR_DEVICE_OPEN;
    // Any open device of the same type blocks a second open, whatever its alias.
    for (const auto& [other, o] : open_)
        if (o.type == type) return MCIERR_MUST_USE_SHAREABLE;  // one drive, one user
    auto device = t->second.factory(DeviceRequest{type, element, alias});
    if (!device) return device.error();
    // Ids are handed out only after the factory succeeds, and nextId_ only grows, so an id is not
    // reused.
    id = nextId_++;
    open_[id] = Open{std::move(*device), alias, type};
    return MCIERR_NO_ERROR;
}

MciError MciSystem::close(DeviceId id) {
    auto it = open_.find(id);
    if (it == open_.end()) return MCIERR_INVALID_DEVICE_ID;
    // The device is closed while its entry still owns it, and only then erased.
    it->second.device->close();
    open_.erase(it);
    return MCIERR_NO_ERROR;
}

// The id argument is ignored; an unsupported message fails before the lock is taken.
MciError MciSystem::sendCommand(DeviceId, std::uint32_t message, std::uint32_t flags, OpenParms& parms) {
    if (message != MCI_OPEN) return MCIERR_UNRECOGNIZED_COMMAND;
    std::lock_guard lock(mutex_);
    std::string type;
    // MCI_OPEN_TYPE_ID wins when both type flags are set; if several names share the number, the
    // last in name order is taken.
    if (flags & MCI_OPEN_TYPE_ID) {
        for (const auto& [name, t] : types_)
            if (t.id == parms.deviceTypeId) type = name;
        if (type.empty()) return MCIERR_INVALID_DEVICE_NAME;
    } else if (flags & MCI_OPEN_TYPE) {
        type = parms.deviceType;
    } else {
        return MCIERR_MISSING_PARAMETER;
    }
    DeviceId id = 0;
    const MciError e = open(type, (flags & MCI_OPEN_ELEMENT) ? parms.elementName : std::string(),
                            (flags & MCI_OPEN_ALIAS) ? parms.alias : std::string(), id);
    if (e != MCIERR_NO_ERROR) return e;
    parms.deviceId = id;
    // The notification is sent on the caller's thread while the system lock is held.
    if ((flags & MCI_NOTIFY) && parms.callback) parms.callback->notify({id, MCI_NOTIFY_SUCCESSFUL});
    return MCIERR_NO_ERROR;
}

MciError MciSystem::dispatch(DeviceId id, std::uint32_t message, std::uint32_t flags, CommandParms parms) {
    // Both checks run before locking, so a wrong block gives MCIERR_UNRECOGNIZED_COMMAND even for
    // an unknown id.
    if (!fits(message, parms)) return MCIERR_UNRECOGNIZED_COMMAND;
    if (std::visit([](auto* p) { return p == nullptr; }, parms)) return MCIERR_NULL_PARAMETER_BLOCK;
    std::lock_guard lock(mutex_);
    Open* o = find(id);
    if (!o) return MCIERR_INVALID_DEVICE_ID;
    if (message == MCI_CLOSE) {
        // The callback is copied before close(id) erases the entry that o points to; after that,
        // only id and this copy are used.
        NotifyTarget callback = std::get<GenericParms*>(parms)->callback;
        close(id);
        if ((flags & MCI_NOTIFY) && callback) callback->notify({id, MCI_NOTIFY_SUCCESSFUL});
        return MCIERR_NO_ERROR;
    }
    // For every other message the device sends its own notifications.
    return o->device->command(id, message, flags, parms);
}

MciError MciSystem::sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, GenericParms& parms) {
    return dispatch(id, message, flags, &parms);
}
MciError MciSystem::sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, StatusParms& parms) {
    return dispatch(id, message, flags, &parms);
}
MciError MciSystem::sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, SetParms& parms) {
    return dispatch(id, message, flags, &parms);
}
MciError MciSystem::sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, PlayParms& parms) {
    return dispatch(id, message, flags, &parms);
}
MciError MciSystem::sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, SeekParms& parms) {
    return dispatch(id, message, flags, &parms);
}
MciError MciSystem::sendCommand(DeviceId id, std::uint32_t message, std::uint32_t flags, GetDevCapsParms& parms) {
    return dispatch(id, message, flags, &parms);
}

// "open NAME [type TYPE] [alias ALIAS] [shareable]": NAME is the device type, or the element
// when a type is given.
MciError MciSystem::openString(const StringCommand& c, std::string& answer, const NotifyTarget& callback) {
    // A type keyword turns the first name into the element, so "open disc type cdaudio alias cd"
    // gives type cdaudio, element disc and alias cd. A repeated keyword keeps its last value, and
    // "shareable" is accepted but has no effect.
    std::string type = c.device, element, alias;
    for (std::size_t k = 0; k < c.words.size(); ++k) {
        const std::string& w = c.words[k];
        if (w == "shareable") continue;
        if (w == "type" || w == "alias") {
            // A type or alias keyword with no word after it.
            if (k + 1 >= c.words.size()) return MCIERR_MISSING_STRING_ARGUMENT;
            if (w == "type") {
                element = c.device;
                type = c.words[++k];
            } else {
                alias = c.words[++k];
            }
            continue;
        }
        return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    DeviceId id = 0;
    const MciError e = open(type, element, alias, id);
    if (e != MCIERR_NO_ERROR) return e;
    // The answer is the new device id in decimal.
    answer = std::to_string(id);
    if (c.notify && callback) callback->notify({id, MCI_NOTIFY_SUCCESSFUL});
    return MCIERR_NO_ERROR;
}

MciError MciSystem::sendString(std::string_view command, std::string& answer, const NotifyTarget& callback) {
    // Cleared first, so the answer is empty on every failing path.
    answer.clear();
    auto parsed = parseStringCommand(command);
    if (!parsed) return parsed.error();
    const StringCommand& c = *parsed;
    std::lock_guard lock(mutex_);
    if (c.verb == "open") return openString(c, answer, callback);
    if (c.verb == "close") {
        if (!c.words.empty()) return MCIERR_UNRECOGNIZED_KEYWORD;
        DeviceId id = 0;
        // "close all" closes in ascending id order, succeeds with nothing open, and its
        // notification carries device id 0.
        if (c.device == "all") {
            while (!open_.empty()) close(open_.begin()->first);
        } else {
            id = findAlias(c.device);
            if (id == 0) return MCIERR_INVALID_DEVICE_NAME;
            close(id);
        }
        if (c.notify && callback) callback->notify({id, MCI_NOTIFY_SUCCESSFUL});
        return MCIERR_NO_ERROR;
    }
    const DeviceId id = findAlias(c.device);
    if (id == 0) return MCIERR_INVALID_DEVICE_NAME;
    // find cannot fail here, because findAlias found this id in open_ under the same lock.
    return find(id)->device->command(id, c, answer, callback);
}

}  // namespace platform::mci
