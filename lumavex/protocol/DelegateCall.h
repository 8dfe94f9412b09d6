#pragma once

#include <lumavex/protocol/WireTypes.h>

namespace lumavex {

/// What the server may ask a movie's delegate. These are also the bits of a delegate's mask.
enum class DelegateQuestionType : std::uint64_t {
    ExternalMovie = 1,
    ShouldTask = 2,
    ShouldContinue = 4,
    LinkToURL = 8
};

struct DelegateQuestion {
    DelegateQuestionType type {};
    /// Stands for the delegate; the client chose it.
    std::int64_t token = 0;
    /// It carries no reference. An external movie is asked for without one.
    wire::Proxy movie = 0;
    /// Of the external movie, or of the operation.
    Dictionary attributes;
    std::string operation;
    std::int32_t phase = 0;
    float percent = 0;
    ZKURL url;
};

struct DelegateAnswer {
    /// 0 or 1, or the proxy of the external movie.
    std::uint32_t value = 0;
    bool wasCalled = false;

    /// When the delegate isn't asked, operations go on and links are followed.
    [[nodiscard]] static DelegateAnswer defaultFor(DelegateQuestionType type);
};

/// One question and its answer, in a block that both processes map.
class DelegateCall {
public:
    static constexpr std::int32_t requestIdentifier = 11;
    static constexpr std::int32_t replyIdentifier = 111;

    // The server's side.

    explicit DelegateCall(const DelegateQuestion& question);
    /// The client sends its routines to `temporaryPort` while its delegate runs.
    [[nodiscard]] MachMessage request(const MachRight& temporaryPort) const;
    /// The default, until the client has written another.
    [[nodiscard]] DelegateAnswer answer() const;

    // The client's side.

    explicit DelegateCall(const MachMessage& request);
    [[nodiscard]] static MachRight temporaryPortOf(const MachMessage& request) { return request.rightAt(1); }
    [[nodiscard]] static MachMessage reply();
    /// Nothing when the block is missing, of an unknown type, or too short for what it says it holds.
    [[nodiscard]] std::optional<DelegateQuestion> question() const;
    /// Marks the question as handled. Without an answer, one of a known type gets its default.
    void finish(std::optional<DelegateAnswer> answer);

private:
    std::shared_ptr<SharedMemory> _memory;
    std::span<std::uint8_t> _block;
    DelegateQuestionType _type {};
};

} // namespace lumavex
