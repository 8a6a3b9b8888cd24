// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <span>

#include "app/value_prompt.h"

namespace vantorel {
namespace {

// The length travels with the pointer, so the text needs no terminating zero and may be a slice of
// a longer string.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Entries may be any range whose elements convert to a string view. Rows are added in the range's
// order, and form() and setForm() exchange bare row numbers, so reordering a table changes what a
// row number means.
template <typename List>
QComboBox* makeList(QWidget* parent, const char* name, const List& entries, int minWidth) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);  // entries cannot be typed over
    for (std::string_view entry : entries) list->addItem(fromUtf8(entry));
    list->setMinimumWidth(minWidth);
    // The list's width follows its contents, so a long entry added later, such as an own colour's
    // caption, still fits; minWidth is only the lower bound.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

QComboBox* makeChoiceList(QWidget* parent, const char* name, std::span<const ListChoice> entries,
                          int minWidth) {
    // An empty array gives makeList nothing to add but still gets its common setup. The rows then
    // come from the name of each choice, which makeList cannot read, as it takes plain strings.
    auto* list = makeList(parent, name, std::array<std::string_view, 0>{}, minWidth);
    for (const ListChoice& entry : entries) list->addItem(fromUtf8(entry.name));
    return list;
}

// With reversed set, preset k of n stands in row n - 1 - k, so the first preset is in the last
// row. A row number from a reversed list therefore does not index ColorPresets directly.
QStringList presetNames(bool reversed) {
    QStringList names;
    for (const ColorPreset& p : ColorPresets) names.append(fromUtf8(p.name));
    if (reversed) std::reverse(names.begin(), names.end());
    return names;
}

// Holds the presets alone at first; setOwnColor may later add one more row below them. That works
// for both directions, since reversing moves the presets among themselves and leaves their count
// alone.
QComboBox* makeColorList(QWidget* parent, const char* name, bool reversed) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    list->addItems(presetNames(reversed));
    list->setMinimumWidth(113);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

// Shows a stored colour no preset matches as the list's own entry, after the presets, and
// takes that entry away when there is none; the entry keeps the colour as the settings hold it.
void setOwnColor(QComboBox* list, const std::optional<std::string>& own) {
    while (list->count() > kOwnColorEntry) list->removeItem(kOwnColorEntry);
    // The old entry is already gone here, so repeated calls never pile up own entries, and an
    // empty optional leaves just the presets.
    if (!own) return;
    // The caption is only for show. The colour's exact bytes go into the row's item data, so
    // ownColor gets back the same string without having to parse the caption.
    list->addItem(fromUtf8(OwnColorCaption(*own)),
                  QByteArray(own->data(), static_cast<qsizetype>(own->size())));
}

// The row count tells whether there is an own colour: up to kOwnColorEntry rows means presets
// only. The answer does not depend on which row is selected.
std::optional<std::string> ownColor(const QComboBox* list) {
    if (list->count() <= kOwnColorEntry) return std::nullopt;
    return list->itemData(kOwnColorEntry).toByteArray().toStdString();
}

QLabel* makeLabel(QWidget* parent, const char* caption) {
    return new QLabel(QString::fromUtf8(caption), parent);
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    return box;
}

// A plain line edit that is checked while it is being typed in, rather than through a validator.
// form() later reads its text as it stands, without turning it into a number.
QLineEdit* makeNumberBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // Room for three characters, which is all the check lets stand.
    const int text = box->fontMetrics().horizontalAdvance(QStringLiteral("-888"));
    // The width follows the font, with 14 pixels added around the text and a floor of 25. A text
    // 30 pixels wide gives a box of 44; one of 8 pixels would give 22, so the box gets 25.
    box->setFixedWidth(std::max(25, text + 14));
    // textChanged also fires for setText, so values put in by setForm pass the same check as typed
    // ones. Naming the box as the context object ends the connection together with the box.
    QObject::connect(box, &QLineEdit::textChanged, box, [box] { CheckNumericEntry(box); });
    return box;
}

}  // namespace

// Builds the groups from top to bottom, then the buttons, the outer layout and the connections.
// Every control has this dialog or one of its group boxes as parent, and Qt deletes children with
// their parent, so the raw pointers kept in the members need no cleanup. Qt's default Tab order
// follows the order of creation, so moving a creation line also moves the control in that order.
SettingsDialog::SettingsDialog(QWidget* owner) : ClosingDialog(owner) {
    setObjectName("SettingsDialog");
    setWindowTitle(QStringLiteral("Настроки конвертирования"));
    setModal(true);
    // Group captions bold, the heading group's navy. Style sheet fonts do not pass on to the
    // children, so the controls inside keep the normal font.
    setStyleSheet(
        QStringLiteral("QGroupBox { font-weight: bold; }"
                       "QGroupBox#HeadingGroup { color: navy; }"));

    keepFormatting_ = makeCheckBox(this, "KeepFormatting", "Оставить авторское форматирование");

    // The page group: font and spacing.
    auto* page = new QGroupBox(
        QStringLiteral("Установки для  HTML-страницы: шрифт и интервалы (размеры в пунктах)"),
        this);
    page->setObjectName("PageGroup");
    page->setMinimumWidth(521);
    // The array index equals the number in the object name, and form() and setForm() tie each
    // index to one field. Renumbering a control means changing all three places together.
    comboBox_[1] = makeList(page, "ComboBox1", FontSizePresets, 49);
    comboBox_[2] = makeChoiceList(page, "ComboBox2", FontStyleChoices, 113);
    comboBox_[3] = makeList(page, "ComboBox3", FontNames, 113);
    comboBox_[4] = makeColorList(page, "ComboBox4", false);
    editBox_[1] = makeNumberBox(page, "EditBox1");
    editBox_[2] = makeNumberBox(page, "EditBox2");
    editBox_[3] = makeNumberBox(page, "EditBox3");
    editBox_[4] = makeNumberBox(page, "EditBox4");
    // Columns 0 and 1 hold the lists and their labels, column 2 is an empty gap, and columns 3 and
    // 4 hold the number boxes and theirs.
    auto* pageGrid = new QGridLayout(page);
    // The size list is much narrower than the lists below it. A row layout of its own across
    // columns 0 and 1 keeps its label right beside it instead of at the start of column 1.
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(comboBox_[1]);
    sizeRow->addWidget(makeLabel(page, "Размер шрифта"), 1);
    pageGrid->addLayout(sizeRow, 0, 0, 1, 2);
    pageGrid->addWidget(comboBox_[2], 1, 0);
    pageGrid->addWidget(makeLabel(page, "Стиль шрифта"), 1, 1);
    pageGrid->addWidget(comboBox_[3], 2, 0);
    pageGrid->addWidget(makeLabel(page, "Имя шрифта"), 2, 1);
    pageGrid->addWidget(comboBox_[4], 3, 0);
    pageGrid->addWidget(makeLabel(page, "Цвет шрифта"), 3, 1);
    pageGrid->addWidget(editBox_[1], 0, 3);
    pageGrid->addWidget(makeLabel(page, "Отступ первой строки абзаца"), 0, 4);
    pageGrid->addWidget(editBox_[2], 1, 3);
    pageGrid->addWidget(makeLabel(page, "Отступ слева "), 1, 4);
    pageGrid->addWidget(editBox_[3], 2, 3);
    pageGrid->addWidget(makeLabel(page, "Междустрочный интервал "), 2, 4);
    pageGrid->addWidget(editBox_[4], 3, 3);
    pageGrid->addWidget(makeLabel(page, "Межабзацный интервал "), 3, 4);
    pageGrid->setColumnMinimumWidth(2, 12);
    // Spare width goes to the last label column, so the lists and boxes keep their places when the
    // group is wider than it needs.
    pageGrid->setColumnStretch(4, 1);

    // The background group: colour, alignment, picture.
    auto* background =
        new QGroupBox(QStringLiteral("Установки фона и выравнивания текста в абзацах"), this);
    background->setObjectName("BackgroundGroup");
    // The one colour list built in reverse. Its row numbers count from the other end of the
    // presets, so they must not be exchanged with those of ComboBox4 or ComboBox9.
    comboBox_[5] = makeColorList(background, "ComboBox5", true);
    comboBox_[6] = makeChoiceList(background, "ComboBox6", AlignmentChoices, 121);
    editBox_[5] = new QLineEdit(background);
    editBox_[5]->setObjectName("EditBox5");
    editBox_[5]->setMinimumWidth(361);
    browse_ = new QPushButton(QStringLiteral("..."), background);
    browse_->setObjectName("BrowseButton");
    // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
    // would then take Enter away from the apply button.
    browse_->setAutoDefault(false);
    browse_->setFixedWidth(std::max(25, browse_->fontMetrics().horizontalAdvance("...") + 16));
    auto* backgroundGrid = new QGridLayout(background);
    backgroundGrid->addWidget(comboBox_[5], 0, 0);
    backgroundGrid->addWidget(makeLabel(background, "Цвет фона"), 0, 1);
    backgroundGrid->addWidget(comboBox_[6], 0, 3);
    backgroundGrid->addWidget(makeLabel(background, "Выравнивание"), 0, 4, 1, 2);
    // The picture path spans columns 0 to 3, under both lists and the gap. Its label and the
    // browse button take columns 4 and 5, which is why the alignment label above spans those two.
    backgroundGrid->addWidget(editBox_[5], 1, 0, 1, 4);
    backgroundGrid->addWidget(makeLabel(background, "Рисунок фона"), 1, 4);
    backgroundGrid->addWidget(browse_, 1, 5);
    backgroundGrid->setColumnMinimumWidth(2, 12);
    backgroundGrid->setColumnStretch(4, 1);

    // The options group.
    auto* options = new QGroupBox(QStringLiteral("Прочие настройки"), this);
    options->setObjectName("OptionsGroup");
    autoRecode_ = makeCheckBox(options, "AutoRecode", "Автоперекодировка");
    autoUrls_ = makeCheckBox(options, "AutoUrls", "Автораспознавание URL");
    removeLineBreaks_ = makeCheckBox(options, "RemoveLineBreaks", "Удалять лишние переносы строк");
    removeSpaces_ = makeCheckBox(options, "RemoveSpaces", "Удалять лишние пробелы");
    pageCharset_ = makeList(options, "PageCharset", PageCharsetNames, 113);
    pageKind_ = makeList(options, "PageKind", PageKindNames, 185);
    toc_ = makeCheckBox(options, "TableOfContents", "Оглавление");
    auto* optionsGrid = new QGridLayout(options);
    optionsGrid->addWidget(autoRecode_, 0, 0);
    optionsGrid->addWidget(autoUrls_, 1, 0);
    optionsGrid->addWidget(removeLineBreaks_, 0, 1);
    optionsGrid->addWidget(removeSpaces_, 1, 1);
    auto* charsetRow = new QHBoxLayout;
    charsetRow->addWidget(pageCharset_);
    charsetRow->addWidget(makeLabel(options, "Кодировка страниц"), 1);
    optionsGrid->addLayout(charsetRow, 2, 0);
    auto* pageKindRow = new QHBoxLayout;
    pageKindRow->addWidget(pageKind_);
    pageKindRow->addWidget(makeLabel(options, "Вид страницы"), 1);
    optionsGrid->addLayout(pageKindRow, 2, 1);
    optionsGrid->addWidget(toc_, 3, 0);
    optionsGrid->setColumnStretch(0, 1);
    optionsGrid->setColumnStretch(1, 1);

    // The options for texts of today.
    auto* today = new QGroupBox(QStringLiteral("Современный текст"), this);
    today->setObjectName("TodayGroup");
    paragraphs_ = makeList(today, "Paragraphs", ParagraphConventionNames, 185);
    typography_ = makeCheckBox(today, "Typography", "Типографские кавычки и тире");
    // In a caption a single ampersand marks the shortcut letter, so the doubled one is needed to
    // show one on the screen.
    escape_ = makeCheckBox(today, "Escape", "Экранировать <, > и &&");
    auto* todayGrid = new QGridLayout(today);
    auto* paragraphsRow = new QHBoxLayout;
    paragraphsRow->addWidget(makeLabel(today, "Абзацы"));
    paragraphsRow->addWidget(paragraphs_, 1);
    todayGrid->addLayout(paragraphsRow, 0, 0);
    todayGrid->addWidget(typography_, 1, 0);
    todayGrid->addWidget(escape_, 0, 1);
    todayGrid->setColumnStretch(0, 1);
    todayGrid->setColumnStretch(1, 1);

    // The heading group.
    auto* heading = new QGroupBox(QStringLiteral("Настройки для заголовков"), this);
    heading->setObjectName("HeadingGroup");
    comboBox_[7] = makeList(heading, "ComboBox7", HeadingSizePresets, 49);
    comboBox_[8] = makeList(heading, "ComboBox8", FontNames, 113);
    comboBox_[9] = makeColorList(heading, "ComboBox9", false);
    comboBox_[10] = makeChoiceList(heading, "ComboBox10", HeadingAlignmentChoices, 121);
    comboBox_[11] = makeChoiceList(heading, "ComboBox11", HeadingStyleChoices, 113);
    auto* headingGrid = new QGridLayout(heading);
    // The two rows are independent box layouts, not grid columns, so their controls need not line
    // up. The stretch at the end of each row packs its controls to the left.
    auto* headingRow = new QHBoxLayout;
    headingRow->addWidget(comboBox_[7]);
    headingRow->addWidget(makeLabel(heading, "Размер шрифта"));
    headingRow->addSpacing(8);
    headingRow->addWidget(comboBox_[9]);
    headingRow->addWidget(makeLabel(heading, "Цвет шрифта"));
    headingRow->addSpacing(8);
    headingRow->addWidget(comboBox_[8]);
    headingRow->addWidget(makeLabel(heading, "Имя шрифта"));
    headingRow->addStretch(1);
    auto* headingRow2 = new QHBoxLayout;
    headingRow2->addWidget(comboBox_[11]);
    headingRow2->addWidget(makeLabel(heading, "Стиль шрифта"));
    headingRow2->addSpacing(8);
    headingRow2->addWidget(comboBox_[10]);
    headingRow2->addWidget(makeLabel(heading, "Выравнивание"));
    headingRow2->addStretch(1);
    headingGrid->addLayout(headingRow, 0, 0);
    headingGrid->addLayout(headingRow2, 1, 0);

    // The buttons.
    defaults_ = new QPushButton(QStringLiteral("Настройки по умолчанию"), this);
    defaults_->setObjectName("DefaultsButton");
    apply_ = new QPushButton(QStringLiteral("Применить"), this);
    apply_->setObjectName("ApplyButton");
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    cancel_->setObjectName("CancelButton");
    defaults_->setMinimumWidth(153);
    apply_->setMinimumWidth(137);
    cancel_->setMinimumWidth(137);
    // With auto-default off here and on the other two side buttons, Enter stays with the apply
    // button wherever the focus is among them.
    defaults_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    apply_->setDefault(true);  // Enter applies
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults_);
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(keepFormatting_);
    layout->addWidget(page);
    layout->addWidget(background);
    layout->addWidget(options);
    layout->addWidget(today);
    layout->addWidget(heading);
    layout->addLayout(buttons);
    // The dialog is held to its size hint, which also means it grows by itself when an own colour
    // with a wide caption is added to a list.
    layout->setSizeConstraint(QLayout::SetFixedSize);  // no resizing

    // None of these slots writes to the settings. Applying or cancelling only ends the dialog, and
    // ShowSettingsDialog decides from the close result whether the controls are stored.
    connect(defaults_, &QPushButton::clicked, this, &SettingsDialog::setDefaultChoices);
    connect(browse_, &QPushButton::clicked, this, &SettingsDialog::browsePicture);
    connect(apply_, &QPushButton::clicked, this, &SettingsDialog::apply);
    connect(cancel_, &QPushButton::clicked, this, &SettingsDialog::reject);
}

// The conversion from settings to rows, ticks and texts is left to FillSettingsForm; setForm only
// moves the result into the controls.
void SettingsDialog::fill(const ConversionSettings& settings) {
    setForm(FillSettingsForm(settings));
}

// Takes a snapshot and changes no control. Lists are read as row numbers, where Qt reports -1 for
// a list with nothing selected, and the mapping to real values is left to StoreSettingsForm.
SettingsForm SettingsDialog::form() const {
    SettingsForm f;
    f.keepFormatting = keepFormatting_->isChecked();
    f.autoRecode = autoRecode_->isChecked();
    f.autoUrls = autoUrls_->isChecked();
    f.removeLineBreaks = removeLineBreaks_->isChecked();
    f.removeSpaces = removeSpaces_->isChecked();
    f.pageCharset = pageCharset_->currentIndex();
    f.pageKind = pageKind_->currentIndex();
    f.toc = toc_->isChecked();
    f.paragraphs = paragraphs_->currentIndex();
    f.typography = typography_->isChecked();
    f.escape = escape_->isChecked();
    f.fontSize = comboBox_[1]->currentIndex();
    f.fontStyle = comboBox_[2]->currentIndex();
    f.fontName = comboBox_[3]->currentIndex();
    f.fontColor = comboBox_[4]->currentIndex();
    f.background = comboBox_[5]->currentIndex();
    f.alignment = comboBox_[6]->currentIndex();
    f.headingSize = comboBox_[7]->currentIndex();
    f.headingFontName = comboBox_[8]->currentIndex();
    f.headingColor = comboBox_[9]->currentIndex();
    f.headingAlignment = comboBox_[10]->currentIndex();
    f.headingStyle = comboBox_[11]->currentIndex();
    // Own colours are read even when a preset is selected. A form read here and handed back to
    // setForm unchanged thus keeps the extra rows, and the user can still go back to them.
    f.ownFontColor = ownColor(comboBox_[4]);
    f.ownBackground = ownColor(comboBox_[5]);
    f.ownHeadingColor = ownColor(comboBox_[9]);
    f.firstLineIndent = editBox_[1]->text().toStdString();
    f.leftIndent = editBox_[2]->text().toStdString();
    f.lineSpacing = editBox_[3]->text().toStdString();
    f.paragraphSpacing = editBox_[4]->text().toStdString();
    f.backgroundPicture = editBox_[5]->text().toStdString();
    return f;
}

// The counterpart of form(): a field added to one must be added to the other, or it is lost on the
// way through setDefaultChoices.
void SettingsDialog::setForm(const SettingsForm& f) {
    keepFormatting_->setChecked(f.keepFormatting);
    autoRecode_->setChecked(f.autoRecode);
    autoUrls_->setChecked(f.autoUrls);
    removeLineBreaks_->setChecked(f.removeLineBreaks);
    removeSpaces_->setChecked(f.removeSpaces);
    pageCharset_->setCurrentIndex(f.pageCharset);
    pageKind_->setCurrentIndex(f.pageKind);
    toc_->setChecked(f.toc);
    paragraphs_->setCurrentIndex(f.paragraphs);
    typography_->setChecked(f.typography);
    escape_->setChecked(f.escape);
    // The own entries must be in place before the rows are selected below. The form may ask for
    // row kOwnColorEntry, which does not exist until then, and QComboBox answers a row it lacks by
    // selecting nothing. Removing an old entry can also shift the selection, which the later calls
    // set right.
    setOwnColor(comboBox_[4], f.ownFontColor);
    setOwnColor(comboBox_[5], f.ownBackground);
    setOwnColor(comboBox_[9], f.ownHeadingColor);
    comboBox_[1]->setCurrentIndex(f.fontSize);
    comboBox_[2]->setCurrentIndex(f.fontStyle);
    comboBox_[3]->setCurrentIndex(f.fontName);
    comboBox_[4]->setCurrentIndex(f.fontColor);
    comboBox_[5]->setCurrentIndex(f.background);
    comboBox_[6]->setCurrentIndex(f.alignment);
    comboBox_[7]->setCurrentIndex(f.headingSize);
    comboBox_[8]->setCurrentIndex(f.headingFontName);
    comboBox_[9]->setCurrentIndex(f.headingColor);
    comboBox_[10]->setCurrentIndex(f.headingAlignment);
    comboBox_[11]->setCurrentIndex(f.headingStyle);
    editBox_[1]->setText(fromUtf8(f.firstLineIndent));
    editBox_[2]->setText(fromUtf8(f.leftIndent));
    editBox_[3]->setText(fromUtf8(f.lineSpacing));
    editBox_[4]->setText(fromUtf8(f.paragraphSpacing));
    editBox_[5]->setText(fromUtf8(f.backgroundPicture));
}

// Reads the controls, changes the form and writes it back, so whatever SetDefaultChoices leaves
// alone keeps what the user has just entered. The settings stay untouched until the dialog is
// applied.
void SettingsDialog::setDefaultChoices() {
    SettingsForm f = form();
    SetDefaultChoices(f);
    setForm(f);
}

void SettingsDialog::browsePicture() {
    // A function set in choosePicture replaces the open-file dialog entirely, which lets a caller
    // such as a test answer without any window.
    const QString chosen = choosePicture ? choosePicture() : runPictureDialog();
    // An empty answer means cancelled, so the path already in the box stays. To have no picture,
    // the user clears the box by hand.
    if (!chosen.isEmpty()) editBox_[5]->setText(chosen);
}

QString SettingsDialog::runPictureDialog() {
    if (!pictureDialog_) {
        // One open-file dialog for the whole run, so it comes back in the folder used last.
        pictureDialog_ = new QFileDialog(this);
        pictureDialog_->setObjectName("PictureDialog");
        pictureDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        pictureDialog_->setFileMode(QFileDialog::ExistingFile);
        pictureDialog_->setNameFilter(QStringLiteral("Файлы рисунков (*.gif *.jpg *.bmp)"));
    }
    // The kept dialog would otherwise offer the previous choice again; only its folder is meant to
    // carry over.
    pictureDialog_->selectFile(QString());
    if (pictureDialog_->exec() != QDialog::Accepted) return {};
    const QStringList files = pictureDialog_->selectedFiles();
    // Returns a full path, so the text in the box does not depend on the folder the program runs
    // in. An empty selection gives the same empty result as cancelling.
    return files.isEmpty() ? QString() : QFileInfo(files.front()).absoluteFilePath();
}

namespace {

// The dialog of a run without a main window (a tool or a test); it lives to the end.
QPointer<SettingsDialog>& unownedDialog() {
    // The QPointer turns null by itself if the dialog is deleted, so a stale address is never
    // handed out. It is returned by reference because ShowSettingsDialog assigns the new dialog
    // through it.
    static QPointer<SettingsDialog> dialog;
    return dialog;
}

}  // namespace

SettingsDialog* BuiltSettingsDialog(QWidget* owner) {
    if (!owner) return unownedDialog();
    // The dialog is found among the owner's children, so no separate record of it has to be kept
    // in step. Only direct children count, so a dialog belonging to a widget inside the owner is
    // not taken for the owner's.
    return owner->findChild<SettingsDialog*>(QString(), Qt::FindDirectChildrenOnly);
}

void ShowSettingsDialog(QWidget* owner, ConversionSettings& settings) {
    SettingsDialog* dialog = BuiltSettingsDialog(owner);
    if (!dialog) {
        // With an owner, making the dialog its child is all it takes for the next call to find it.
        // Without one it must be recorded, or each use would build another.
        dialog = new SettingsDialog(owner);
        if (!owner) unownedDialog() = dialog;
    }
    // Filled anew each time: the colour and picture commands change the settings between uses,
    // and what a cancelled use left in the controls was never stored.
    dialog->fill(settings);
    // Any result but a cancel stores, so closing by the title bar counts as applying. The new
    // settings are made from the form alone and replace the old ones whole; after a cancel the
    // caller's settings are exactly as they were.
    if (dialog->run() != CloseResult::Cancelled) settings = StoreSettingsForm(dialog->form());
}

}  // namespace vantorel
