#pragma once

// The sample's page of richer animated kinds ("rich.gmf"): a multi-pose
// sprite that walks a path (a strip of four frames, stepping through its
// items while it walks from point to point of its region), a scroll box of
// twelve coloured cards with a scroll bar below it that glides the card
// nearest its centre line into place, a particle emitter raining stars over
// the right of the page, a swaying skew picture and a property animation that
// swings the sprite's scale.

#include <QString>

namespace mirelo {

class TVXScene;

namespace sample {

inline const QString RichWalkerName = QStringLiteral("Walker");
inline const QString RichBoxName = QStringLiteral("Cards");
inline const QString RichEmitterName = QStringLiteral("Rain");

void BuildRichPage(TVXScene& scene);

} // namespace sample
} // namespace mirelo
