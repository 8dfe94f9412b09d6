#pragma once

#include <lumavex/protocol/WireTypes.h>

namespace lumavex {

/// Anything that the client can name by a proxy. It lives while the client holds a reference to it
/// or the server holds it, and belongs to the main thread.
class ServerObject : public ZKObject {
public:
    /// Whom the client wants to be asked about this object, and which questions.
    struct Delegate {
        std::int64_t token = 0;
        std::int64_t mask = 0;
    };

    /// The client's object has been invalidated or is going. It may be told more than once.
    virtual void invalidate() { }

    /// 0 while the client holds no reference.
    [[nodiscard]] wire::Proxy proxy() const { return _references > 0 ? _proxy : 0; }

    [[nodiscard]] const Delegate& delegate() const { return _delegate; }
    void setDelegate(const Delegate& delegate) { _delegate = delegate; }

    /// A one-way request to this object was refused with `status`, which nobody waited to hear. A
    /// movie keeps it as its status, unless it keeps an earlier one that nobody has asked for yet: the
    /// first failure is the one that explains the others. A track gives it to its movie.
    virtual void didRefuseOneWayRequest(Errstat status)
    {
        if (_refusal == noErr)
            _refusal = status;
    }
    /// The status of the first one-way request that was refused since it was last asked, or `noErr`.
    [[nodiscard]] Errstat takeRefusal() { return std::exchange(_refusal, noErr); }

private:
    friend class ObjectTable;

    wire::Proxy _proxy = 0;
    std::size_t _references = 0;
    Delegate _delegate;
    Errstat _refusal = noErr;
};

} // namespace lumavex
