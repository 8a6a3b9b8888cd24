// SPDX-License-Identifier: GPL-2.0-or-later
// The conversion settings dialog behind "Установки". Built on its first use in a run and
// hidden between uses; filled from the settings each time it opens, so it shows what is
// stored, never what a cancelled use left. The fill, store and defaults rules are in
// settings/settings_form.h.
#pragma once

#include <QString>
#include <functional>

#include "app/closing_dialog.h"
#include "settings/settings.h"
#include "settings/settings_form.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vantorel {

class SettingsDialog : public ClosingDialog {
    Q_OBJECT
public:
    // Builds the controls, the lists with their fixed entries. The controls carry their
    // names ("ComboBox1" to "ComboBox11", "EditBox1" to "EditBox5"; the charset list
    // "PageCharset", the page kind list "PageKind", the box "TableOfContents") as object names. A
    // colour list gets one more entry, after the presets, while its form holds a colour no preset
    // matches (SettingsForm::ownFontColor and the like); the entry keeps that colour.
    explicit SettingsDialog(QWidget* owner);

    // Sets every control from the settings.
    void fill(const ConversionSettings& settings);

    // What the controls hold, and setting them.
    SettingsForm form() const;
    void setForm(const SettingsForm& form);

    // Chooses the background picture for the browse button: the chosen file's full path, or
    // an empty text when cancelled. By default the dialog's own open-file dialog.
    std::function<QString()> choosePicture;

public slots:
    // The defaults button: the dialog's own default choices; stores nothing.
    void setDefaultChoices();
    // The browse button.
    void browsePicture();

private:
    QString runPictureDialog();

    QCheckBox* keepFormatting_;
    QCheckBox* autoRecode_;
    QCheckBox* autoUrls_;
    QCheckBox* removeLineBreaks_;
    QCheckBox* removeSpaces_;
    QComboBox* pageCharset_;
    QComboBox* pageKind_;
    QCheckBox* toc_;
    QComboBox* paragraphs_;
    QCheckBox* typography_;
    QCheckBox* escape_;
    QComboBox* comboBox_[12] = {};  // [1] to [11] as named; [0] unused
    QLineEdit* editBox_[6] = {};    // [1] to [5] as named; [0] unused
    QPushButton* browse_;
    QPushButton* defaults_;
    QPushButton* apply_;
    QPushButton* cancel_;
    QFileDialog* pictureDialog_ = nullptr;
};

// The command of "Установки": builds the dialog as a child of owner on its first use, fills
// it from settings, shows it modally, and stores its controls into settings when it was closed
// by "Применить" or the title-bar button. owner is the main window; the dialog lives as long
// as it does (with no owner, to the end of the run).
void ShowSettingsDialog(QWidget* owner, ConversionSettings& settings);

// The dialog built by ShowSettingsDialog for owner, or null while it has not been used.
SettingsDialog* BuiltSettingsDialog(QWidget* owner);

}  // namespace vantorel
