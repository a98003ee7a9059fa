#include "engine/core/Sequence.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Every wait remembers the frame it began in: a sequence never resumes in that same frame, so even
// a zero wait (or a condition that turns true later in the frame) yields until the next one.
void BeginWait(Sequence::promise_type& p, Sequence::WaitKind kind) {
    p.wait = kind;
    p.frame = p.engine ? p.engine->time().frameCount() : 0;
}
}  // namespace

void WaitForSeconds::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    BeginWait(p, Sequence::WaitKind::Seconds);
    p.until = (p.engine ? p.engine->time().time() : 0.0) + seconds;
}

void WaitForSecondsRealtime::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    BeginWait(p, Sequence::WaitKind::Realtime);
    p.until = (p.engine ? p.engine->time().unscaledTime() : 0.0) + seconds;
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    BeginWait(h.promise(), Sequence::WaitKind::NextFrame);
}

void WaitUntil::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    BeginWait(p, Sequence::WaitKind::Until);
    p.predicate = predicate;
}

}  // namespace engine
