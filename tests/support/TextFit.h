// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// Measures what a user reads in a dialog: the static texts, check boxes and
// radio buttons whose text does not fit in the control, measured with the
// control's own font metrics. A text that wraps (a static text without
// NOWRAP) is wrapped at the control's width and must fit its height; a
// check box or radio button shows its lines as they are, beside its mark.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "platform/resources/Resources.h"
#include "platform/ui/ResourceDialog.h"

namespace text_fit {

// The text as shown: "&&" is one '&', a single '&' marks the mnemonic.
inline QString Shown(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out.append(text[i]);
    }
    return out;
}

inline QString Describe(const QWidget* control, const QString& text, const QSize& need, const QSize& room)
{
    return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
        .arg(control->objectName(), text.left(60))
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

// The controls of `dialog` (direct children) whose text is cut, described
// as "<id> "<text>": needs WxH, has WxH".
inline QStringList ClippedTexts(const QWidget* dialog)
{
    QStringList clipped;
    for (QObject* child : dialog->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isWindow())
            continue;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const QString text = label->text();
            if (text.trimmed().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            const QFontMetrics metrics(label->font());
            const QRect room = label->contentsRect();
            const int flags = (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs;
            QRect need = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text);
            // The last line needs no leading under it.
            need.setHeight(need.height() - std::max(metrics.leading(), 0));
            // A word longer than the width is cut even when the text wraps.
            bool wordCut = false;
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                wordCut = wordCut || metrics.horizontalAdvance(word) > room.width();
            if (need.width() > room.width() || need.height() > room.height() || wordCut)
                clipped << Describe(label, text, need.size(), room.size());
            continue;
        }
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (!button || !(qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)))
            continue;
        const QString text = Shown(button->text());
        if (text.trimmed().isEmpty())
            continue;
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle* style = button->style();
        const int mark =
            style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &option,
                               button) +
            style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, &option,
                               button);
        const QFontMetrics metrics(button->font());
        const QStringList lines = text.split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
        const QSize need(mark + widest, int(lines.size() - 1) * metrics.lineSpacing() + metrics.height());
        if (need.width() > button->width() || need.height() > button->height())
            clipped << Describe(button, text, need, button->size());
    }
    return clipped;
}

// Every dialog of a program's resources as its template makes it, in English
// and with its French module (frenchRcc): no text may be cut.
inline void ExpectEveryDialogFitsInBothLanguages(const QString& program, const QString& frenchRcc)
{
    for (const bool french : {false, true}) {
        SCOPED_TRACE(french ? "french" : "english");
        ASSERT_TRUE(InitResources(program));
        if (french) {
            ASSERT_TRUE(LoadFrenchResources(frenchRcc));
        }
        const QList<int> ids = CurrentResources()->DialogIds();
        ASSERT_FALSE(ids.isEmpty());
        for (int id : ids) {
            SCOPED_TRACE("dialog " + std::to_string(id));
            ResourceDialog dialog(id);
            const QStringList clipped = ClippedTexts(&dialog);
            EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
        }
        UseEnglishResources();
    }
}

} // namespace text_fit
