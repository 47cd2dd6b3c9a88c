#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

class QPainter;
struct DrawStyle;

// White text with a soft blue-green glow: the text's outline in the style's face at an
// em size of `size` pixels, laid out from (x, y) as the top-left of its line without
// wrapping, is stroked seven times with translucent pens 1 to 7 pixels wide and then
// filled with opaque white. Anti-aliased. An empty text draws nothing.
void DrawGlowText(const DrawStyle &style, QPainter &painter, const QString &text, int x, int y, int size);

// The advance of a text in the font DrawGlowText draws it in (as QFontMetrics gives it),
// taken from its glow image when one is prepared or stored: a caption measured before
// the first paint then needs no font of the measuring thread. `ratio` is the device
// pixel ratio of the paint that will draw it.
int GlowTextAdvance(const DrawStyle &style, const QString &text, int size, qreal ratio);

// Removes from the user's cache folder the stored glows that no paint has read for two
// months (their caption, font or format is no longer in use) and part files left by a
// run that ended while writing one. Done once a run by the first preparation that
// finishes; any thread.
void PruneStoredGlows();

// Drops the glow images kept in memory; the next paint takes each from the user's cache
// folder (where drawn glows are also stored between runs) or draws it anew.
void ForgetGlowImagesInMemory();

// Draws the glows of texts ahead, on a worker of its own, so that the first paint that
// shows them only copies them: a window starts it as soon as it knows its captions, and
// its first paint, if it comes first, waits for the text being drawn rather than drawing
// it again. Owned by the widget that will draw the texts; destroying it stops the
// worker after the text in hand and joins it (texts not drawn then are drawn by the
// paint as usual).
class GlowTextPreparation
{
public:
    GlowTextPreparation(const DrawStyle &style, const QStringList &texts, int size, qreal ratio);
    ~GlowTextPreparation();
    GlowTextPreparation(const GlowTextPreparation &) = delete;
    GlowTextPreparation &operator=(const GlowTextPreparation &) = delete;

private:
    QStringList m_texts;
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};
