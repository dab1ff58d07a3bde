// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text editors take the size of the field they fill as their maximum length, so that the user sees
// the limit while typing; text pasted beyond it is cut with a message, never silently.
//
//     limitTextLength(lineEdit, 30);                       // a VARCHAR(30) field
//     limitTextLength(combo->lineEdit(), cursor.def().field("Utiwake"));
#include <QString>

class QLineEdit;
struct FieldDef;

void limitTextLength(QLineEdit *edit, int maxLength);
// The field's VARCHAR size; other fields leave the editor alone.
void limitTextLength(QLineEdit *edit, const FieldDef *field);
// What the user is told when text is cut to n characters (of the column or field named caption).
QString textCutMessage(int maxLength, const QString &caption = {});
