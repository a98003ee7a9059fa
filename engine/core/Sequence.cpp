#include "engine/core/Sequence.h"

#include "engine/core/Engine.h"

namespace engine {

void WaitForSeconds::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Sequence::WaitKind::Seconds;
    p.until = (p.engine ? p.engine->time().time() : 0.0) + seconds;
}

void WaitForSecondsRealtime::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Sequence::WaitKind::Realtime;
    p.until = (p.engine ? p.engine->time().unscaledTime() : 0.0) + seconds;
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Sequence::WaitKind::NextFrame;
    p.frame = p.engine ? p.engine->time().frameCount() : 0;
}

void WaitUntil::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.wait = Sequence::WaitKind::Until;
    p.predicate = predicate;
}

}  // namespace engine
