#pragma once

// Keeps decorative images (symbols beside a text that already says it, chevrons, glyphs) out of the
// accessibility tree, so a screen reader does not stop on an unnamed graphic. A marked widget is left
// out of its parent's accessible children; the parent keeps every other child. GUI thread.

class QWidget;

namespace DecorativeImage {

// Marks widget as decoration. Its parent should be a plain container (a QWidget, a QFrame or a subclass that
// has no accessible interface of its own), as layouts of labels and symbols are.
void mark(QWidget *widget);
bool isMarked(const QWidget *widget);

} // namespace DecorativeImage
