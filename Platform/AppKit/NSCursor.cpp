/*
 * Gives a whole view one cursor, and takes it back only if the view itself set that shape rather
 * than inheriting it.
 */
#include "Platform/AppKit/NSCursor.h"

#include <QWidget>

void NSCursor::addCursorRect(QWidget& view, const NSCursor& cursor) { view.setCursor(cursor.shape()); }

void NSCursor::removeCursorRect(QWidget& view, const NSCursor& cursor) {
    if (view.testAttribute(Qt::WA_SetCursor) && view.cursor().shape() == cursor.shape()) view.unsetCursor();
}
