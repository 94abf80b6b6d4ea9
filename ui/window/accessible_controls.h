#pragma once

class QObject;
class QString;

// Gives the window's own controls a name and a role for screen readers: the swatches are
// buttons named by their tip, the colour indicators and the status text read out what they
// show, and the canvas is a graphic. Installs once; later calls do nothing.
void installAccessibleControls();

// Tell a listening screen reader that a control's name, or its text, changed. Nothing is
// built while none listens: the status text changes on every pointer move.
void announceNameChange(QObject* control);
void announceTextChange(QObject* control, const QString& before, const QString& after);
