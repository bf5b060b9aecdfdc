/*
 * Offers two form dialogs, one for the style of selected text and one for paragraph layout, which
 * answer with a function that changes a style instead of a finished style. The shared base builds
 * the frame, collects the fields and records the names of the settings the user touched. A
 * subclass fills the form, calls fit, and on submit validates the fields, copies their values and
 * pops the function. That function writes touched settings alone, so a selection with mixed styles
 * keeps its differences elsewhere. The name given to touch must therefore match the one tested on
 * submit.
 */
#include "features/shared/document/dialogs/creator_text_style_dialog.h"

#include "domain/document/document_link.h"
#include "features/shared/widgets/chip_flow_layout.h"
#include "features/shared/texts/decimal_text.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/widgets/scrolling_dialog_frame.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/dialog_error_line.h"
#include "ui/widgets/hinted_line_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kStyleDialogWidth = 440;
constexpr int kSwatchSize = 22;

struct StylePaletteColour {
    QString name;
    qint64 argb;
};

// Every entry has FF as its alpha, so all are opaque. An entry's position becomes part of its
// button's object name, so reordering the list renames the buttons.
const StylePaletteColour kStylePalette[] = {
    {u"Siyah"_s, 0xFF17191C}, {u"Beyaz"_s, 0xFFF4F4F4}, {u"Kırmızı"_s, 0xFFE96A64}, {u"Turuncu"_s, 0xFFEAA63C},
    {u"Sarı"_s, 0xFFFFE082},  {u"Yeşil"_s, 0xFF80C99A}, {u"Mavi"_s, 0xFF80B7EF},    {u"Mor"_s, 0xFFC7A2EB},
};

// A decimal number as the user wrote it: blanks around it ignored and "," read as ".".
std::optional<double> styleNumber(const QString &text)
{
    bool ok = false;
    const double value = QString(text.trimmed()).replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool styleNumberWithin(const QString &text, double low, double high)
{
    const std::optional<double> value = styleNumber(text);
    return value && std::isfinite(*value) && *value >= low && *value <= high;
}

// "#RRGGBB" (opaque) or "#AARRGGBB", the "#" optional.
std::optional<qint64> parseStyleColour(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return std::nullopt;
    // Six digits get full opacity put in front: "E96A64" becomes "FFE96A64". The length test that
    // follows then needs to accept eight digits alone.
    if (digits.size() == 6)
        digits.prepend(u"FF"_s);
    if (digits.size() != 8)
        return std::nullopt;
    // toLongLong alone would take a sign or blanks inside the digits.
    const auto hexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (!std::all_of(digits.begin(), digits.end(), hexDigit))
        return std::nullopt;
    // Eight checked hex digits reach at most FFFFFFFF, which fits in 64 bits, so no conversion
    // flag is needed.
    return digits.toLongLong(nullptr, 16);
}

QString styleColourText(const std::optional<qint64> &argb)
{
    // No colour gives an empty text, which the fields take as no value. The padding matters for
    // reading back: 0x0017191C would print as six digits and be parsed as opaque, but "#0017191C"
    // keeps its zero alpha.
    return argb ? u"#"_s + QString::number(*argb, 16).toUpper().rightJustified(8, u'0') : QString();
}

QIcon styleSwatchIcon(qint64 argb)
{
    QPixmap pixmap(kSwatchSize * 2, kSwatchSize * 2);
    // The pixmap holds 44 by 44 device pixels at ratio 2, so the painter below works in 22 by 22
    // logical units and the icon stays sharp on dense screens.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    // fromRgba keeps the alpha byte, which the plain QColor constructor from a QRgb would drop.
    painter.setBrush(QColor::fromRgba(static_cast<QRgb>(argb)));
    // Insetting by 1 leaves room for the outline: the circle runs from 1 to 21 and its pen, 1
    // wide, reaches 0.5 and 21.5, inside the pixmap.
    painter.drawEllipse(QRectF(1, 1, kSwatchSize - 2, kSwatchSize - 2));
    return QIcon(pixmap);
}

// A labelled text field with its own error line; `check` answers the error of a text, or none.
class StyleField : public QWidget {
public:
    StyleField(const QString &key, const QString &label, const QString &hint, const QString &text,
               std::function<std::optional<QString>(const QString &)> check, QWidget *dialog)
        : _check(std::move(check))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *title = new QLabel(label);
        column->addWidget(title);
        _edit = new HintedLineEdit;
        _edit->setObjectName(key);
        _edit->setHint(hint);
        _edit->setText(text);
        _edit->setAccessibleName(label);
        title->setBuddy(_edit);
        column->addWidget(_edit);
        _error = new QLabel;
        prepareDialogErrorLine(*_error, key + u"-error"_s, dialog->palette());
        column->addWidget(_error);
    }

    HintedLineEdit *edit() const { return _edit; }
    QString text() const { return _edit->text(); }

    // Shows the field's error, if any, and answers whether it passed.
    bool validate()
    {
        // Empty text skips the check, because an empty field means no value; the check functions
        // need not handle it. A field holding just blanks is not empty and does reach its check.
        const std::optional<QString> error = _edit->text().isEmpty() ? std::nullopt : _check(_edit->text());
        _error->setText(error.value_or(QString()));
        _error->setVisible(error.has_value());
        return !error;
    }

private:
    std::function<std::optional<QString>(const QString &)> _check;
    HintedLineEdit *_edit;
    QLabel *_error;
};

// What both dialogs share: the title, the scrolling form, "Vazgeç" and "Uygula", which stays
// disabled until a field was touched (putting the old value back still counts).
class CreatorStyleDialog : public QDialog {
protected:
    // Only the common parts are built here. The subclass adds its fields in its own constructor
    // and then calls fit.
    CreatorStyleDialog(QWidget *root, const QString &key, const QString &title) : QDialog(root), _root(root)
    {
        setObjectName(key);
        _content = new QWidget;
        _form = new QVBoxLayout(_content);
        _form->setContentsMargins(0, 0, 0, 0);
        _form->setSpacing(16);
        auto *cancel = new QPushButton(u"Vazgeç"_s);
        cancel->setObjectName(u"creator-style-cancel"_s);
        styleTextDialogAction(*cancel);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        _apply = new QPushButton(u"Uygula"_s);
        _apply->setObjectName(u"creator-style-apply"_s);
        styleFilledDialogAction(*_apply, true);
        _apply->setEnabled(false);
        // The virtual call happens at click time, when the subclass is fully built, so its own
        // _submit runs.
        connect(_apply, &QPushButton::clicked, this, [this] { _submit(); });
        // The frame needs the finished content and buttons, so it is an optional member created in
        // the constructor body instead of the initialiser list.
        _frame.emplace(this, title, _content, std::initializer_list<QPushButton *>{cancel, _apply});
    }

    // Sizes the dialog once the subclass has filled the form, and again when errors show.
    void fit() { _frame->fit(_root, kStyleDialogWidth); }

    // Records the setting and enables the apply button, which nothing here disables again.
    // Controls changed from code have to call this themselves.
    void touch(const QString &name)
    {
        _touched.insert(name);
        _apply->setEnabled(true);
    }
    const QSet<QString> &touched() const { return _touched; }

    // Adds a field at the end of the form and registers it for validation. It calls the pure
    // virtual fieldPrefix, so it may be used from a subclass constructor but not from the base
    // one.
    StyleField *addField(const QString &name, const QString &label, const QString &hint, const QString &text,
                         std::function<std::optional<QString>(const QString &)> check)
    {
        auto *field = new StyleField(u"creator-"_s + fieldPrefix() + name, label, hint, text, std::move(check), this);
        // textEdited fires when the user types but not on setText, so filling in the initial value
        // does not count as a touch.
        connect(field->edit(), &QLineEdit::textEdited, this, [this, name] { touch(name); });
        _form->addWidget(field);
        _fields.push_back(field);
        return field;
    }

    bool validateFields()
    {
        bool valid = true;
        for (StyleField *field : _fields)
            valid = field->validate() && valid;
        fit(); // the error lines take room
        return valid;
    }

    // Goes between "creator-" and the field's name to form the object name, as in
    // "creator-style-size" or "creator-paragraph-line".
    virtual QString fieldPrefix() const = 0;
    virtual void _submit() = 0;

    QVBoxLayout *_form;

private:
    // Kept because the dialog is fitted against it again after each validation.
    QWidget *_root;
    QWidget *_content;
    QPushButton *_apply;
    std::optional<ScrollingDialogFrame> _frame;
    QSet<QString> _touched;
    QList<StyleField *> _fields;
};

std::optional<QString> styleSizeError(const QString &text)
{
    if (styleNumberWithin(text, 4, 200))
        return std::nullopt;
    return u"4 ile 200 arasında bir boyut girin."_s;
}

std::optional<QString> styleColourError(const QString &text)
{
    // This tests whether a colour was parsed, not its value, so "#00000000" passes although its
    // number is 0.
    if (parseStyleColour(text))
        return std::nullopt;
    return u"6 veya 8 haneli renk kodu girin."_s;
}

std::optional<QString> styleLinkError(const QString &text)
{
    const QString link = text.trimmed();
    // A field of blanks passes because submitting trims it in the same way and then treats it as
    // no link.
    if (link.isEmpty() || isSafeDocumentLink(link))
        return std::nullopt;
    return u"Geçerli bir http, https veya mailto adresi girin."_s;
}

class CreatorInlineStyleDialog : public CreatorStyleDialog {
public:
    CreatorInlineStyleDialog(QWidget *root, const std::optional<DocumentInlineStyle> &style,
                             DialogPop<CreatorInlineStyleTransform> pop)
        : CreatorStyleDialog(root, u"creator-inline-style-dialog"_s, u"Seçili metnin biçimi"_s), _pop(std::move(pop))
    {
        // Without a common style the form starts from a default-constructed one; the note below
        // tells the user that the selection is mixed.
        const DocumentInlineStyle shared = style.value_or(DocumentInlineStyle());
        _form->addWidget(recoveryDialogNote(u"creator-style-note"_s,
                                            style ? u"Yalnız seçili metin değişir. Diğer biçimler korunur."_s
                                                  : u"Seçimde farklı biçimler var. Yalnız değiştirdiğiniz alanlar "
                                                    u"uygulanır."_s));
        _size = addField(u"size"_s, u"Yazı boyutu"_s, u"Varsayılan · 4–200"_s,
                         shared.fontSize() ? decimalText(*shared.fontSize()) : QString(), styleSizeError);
        _size->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        _color = _colourInput(u"color"_s, u"Metin rengi"_s, shared.color());
        _highlight = _colourInput(u"highlight"_s, u"Vurgu rengi"_s, shared.highlight());
        _link = addField(u"link"_s, u"Bağlantı"_s, u"https://… veya mailto:…"_s, shared.link().value_or(QString()),
                         styleLinkError);
        _link->edit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhUrlCharactersOnly);
        _form->addWidget(recoveryDialogNote(
            u"creator-style-link-help"_s,
            u"Bağlantıyı kaldırmak için alanı boşaltın. Açmak için imleci bağlantıya getirip araç çubuğundaki "
            u"Bağlantıyı aç düğmesini kullanın. Kendiliğinden açılmaz veya önizleme indirmez."_s));
        fit();
    }

private:
    QString fieldPrefix() const override { return u"style-"_s; }

    // Adds a colour field together with a row of swatches and a reset button that write into it.
    // The typed text remains the single source of the value that submit reads.
    StyleField *_colourInput(const QString &name, const QString &label, const std::optional<qint64> &colour)
    {
        StyleField *field = addField(name, label, u"#RRGGBB veya #AARRGGBB"_s, styleColourText(colour), styleColourError);
        auto *swatches = new QWidget;
        auto *row = new ChipFlowLayout(swatches, 4, 4);
        for (int index = 0; index < int(std::size(kStylePalette)); ++index) {
            const StylePaletteColour &entry = kStylePalette[index];
            auto *button = new QToolButton;
            button->setObjectName(u"creator-style-"_s + name + u"-swatch-"_s + QString::number(index));
            button->setAutoRaise(true);
            button->setIcon(styleSwatchIcon(entry.argb));
            button->setIconSize({kSwatchSize, kSwatchSize});
            button->setToolTip(label + u": "_s + entry.name);
            button->setAccessibleName(button->toolTip());
            connect(button, &QToolButton::clicked, this, [this, name, field, argb = entry.argb] {
                // setText emits no textEdited, so the click has to mark the setting as touched
                // itself.
                touch(name);
                field->edit()->setText(styleColourText(argb));
            });
            row->addWidget(button);
        }
        auto *reset = new QPushButton(u"Varsayılan"_s);
        reset->setObjectName(u"creator-style-"_s + name + u"-default"_s);
        styleTextDialogAction(*reset);
        connect(reset, &QPushButton::clicked, this, [this, name, field] {
            // An emptied field that is also touched tells the submitted function to remove the
            // colour; emptied without the touch, it would leave the old one in place.
            touch(name);
            field->edit()->clear();
        });
        row->addWidget(reset);
        // addField has already appended the field, so the swatches go in at the position right
        // after it.
        _form->insertWidget(_form->indexOf(field) + 1, swatches);
        return field;
    }

    void _submit() override
    {
        if (!validateFields())
            return;
        const QSet<QString> touched = this->touched();
        // Validation has passed, so a missing value in these three conversions can only come from
        // an empty field and means a return to the default.
        const std::optional<qint64> color = parseStyleColour(_color->text());
        const std::optional<qint64> highlight = parseStyleColour(_highlight->text());
        const std::optional<double> size = styleNumber(_size->text());
        const QString link = _link->text().trimmed();
        // The function captures copies of the locals and nothing of the dialog, so it can still be
        // called once the dialog is gone. Reading a member inside it would capture `this` and
        // break that.
        _pop([=](const DocumentInlineStyle &style) {
            DocumentInlineStyle changed = style;
            // Each setting is copied in on its own if touched. With just the text colour changed,
            // styles of size 12 and 18 both take the new colour and keep their sizes.
            if (touched.contains(u"color"_s))
                changed = changed.copyWith({.color = color});
            if (touched.contains(u"highlight"_s))
                changed = changed.copyWith({.highlight = highlight});
            if (touched.contains(u"size"_s))
                changed = changed.copyWith({.fontSize = size});
            if (touched.contains(u"link"_s))
                changed = changed.copyWith(
                    {.link = link.isEmpty() ? std::optional<QString>() : std::optional<QString>(link)});
            return changed;
        });
    }

    DialogPop<CreatorInlineStyleTransform> _pop;
    StyleField *_size;
    StyleField *_color;
    StyleField *_highlight;
    StyleField *_link;
};

// A check box whose click goes mixed → off → on → off: once changed it never shows mixed again.
class StyleQuoteCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override
    {
        // Turning tristate off leaves the current state alone, so a mixed box still reads as
        // partially checked on the next line and goes to unchecked. With tristate on, Qt's own
        // cycle would come back to mixed.
        setTristate(false);
        setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }
};

std::optional<QString> styleLineError(const QString &text)
{
    // Both ends are allowed, so "0,5" and "4" pass while "0,4" does not.
    if (styleNumberWithin(text, 0.5, 4))
        return std::nullopt;
    return u"0,5 ile 4 arasında bir değer girin."_s;
}

std::optional<QString> styleSpacingError(const QString &text)
{
    // Zero is valid here and is also what submitting makes of an emptied spacing field.
    if (styleNumberWithin(text, 0, 240))
        return std::nullopt;
    return u"0 ile 240 arasında bir değer girin."_s;
}

// Alignment and quote live in optional members that their controls update, empty meaning mixed;
// the three spacings are read from their fields on submit.
class CreatorParagraphStyleDialog : public CreatorStyleDialog {
public:
    CreatorParagraphStyleDialog(QWidget *root, const std::optional<DocumentBlockStyle> &style,
                                DialogPop<CreatorBlockStyleTransform> pop)
        : CreatorStyleDialog(root, u"creator-paragraph-style-dialog"_s, u"Paragraf düzeni"_s), _pop(std::move(pop))
    {
        // These must be set before _addAlignment and _addQuote run, as both read them to choose
        // their initial display.
        if (style) {
            _alignment = style->alignment();
            _quote = style->quote();
        }
        _form->addWidget(recoveryDialogNote(u"creator-paragraph-note"_s,
                                            u"İmlecin bulunduğu paragrafa veya seçime değen paragraflara uygulanır. "
                                            u"Değiştirmediğiniz alanlar korunur."_s));
        _addAlignment();
        _addQuote();
        const auto spacing = [&](std::optional<double> value) {
            // Mixed paragraphs and an unset line height both show as an empty field. A space of 0
            // in a common style is a real value and is shown as a number.
            return style && value ? decimalText(*value) : QString();
        };
        _line = _spacing(u"line"_s, u"Satır aralığı (çarpan)"_s, u"Varsayılan · 0,5–4"_s,
                         spacing(style ? style->lineHeight() : std::nullopt), styleLineError);
        _before = _spacing(u"before"_s, u"Paragraftan önce boşluk"_s, u"0–240"_s,
                           spacing(style ? std::optional(style->spaceBefore()) : std::nullopt), styleSpacingError);
        _after = _spacing(u"after"_s, u"Paragraftan sonra boşluk"_s, u"0–240"_s,
                          spacing(style ? std::optional(style->spaceAfter()) : std::nullopt), styleSpacingError);
        fit();
    }

private:
    QString fieldPrefix() const override { return u"paragraph-"_s; }

    void _addAlignment()
    {
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        auto *label = new QLabel(u"Hizalama"_s);
        auto *box = new QComboBox;
        box->setObjectName(u"creator-paragraph-alignment"_s);
        box->setAccessibleName(label->text());
        label->setBuddy(box);
        // The order of the entries must follow the numeric values of DocumentAlignment from 0 up,
        // because the initial selection below uses the enum value directly as the box index.
        const std::pair<DocumentAlignment, QString> entries[] = {{DocumentAlignment::start, u"Sola hizalı"_s},
                                                                 {DocumentAlignment::center, u"Ortalanmış"_s},
                                                                 {DocumentAlignment::end, u"Sağa hizalı"_s},
                                                                 {DocumentAlignment::justify, u"İki yana yaslı"_s}};
        for (const auto &[alignment, text] : entries)
            box->addItem(text, int(alignment));
        box->setPlaceholderText(u"Karışık"_s);
        // Index -1 selects nothing and lets the placeholder for a mixed selection show.
        box->setCurrentIndex(_alignment ? int(*_alignment) : -1);
        // activated fires on a user's choice and not on setCurrentIndex, so the initial selection
        // is no touch. Picking the entry already shown does count as one.
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            _alignment = DocumentAlignment(box->itemData(index).toInt());
            touch(u"alignment"_s);
        });
        column->addWidget(label);
        column->addWidget(box);
        _form->addLayout(column);
    }

    void _addQuote()
    {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        auto *box = new StyleQuoteCheckBox(u"Alıntı çizgisi"_s);
        box->setObjectName(u"creator-paragraph-quote"_s);
        // An unknown quote state needs the third state to begin with; StyleQuoteCheckBox gives it
        // up at the first click.
        box->setTristate(!_quote);
        box->setCheckState(!_quote ? Qt::PartiallyChecked : *_quote ? Qt::Checked : Qt::Unchecked);
        auto *mixed = recoveryDialogNote(u"creator-paragraph-quote-mixed"_s, u"Karışık"_s);
        mixed->setVisible(!_quote);
        connect(box, &QCheckBox::clicked, this, [this, box, mixed] {
            // clicked arrives after the box has moved to its next state, so this reads the new
            // one, which is checked or unchecked but no longer mixed.
            _quote = box->checkState() == Qt::Checked;
            mixed->hide();
            touch(u"quote"_s);
        });
        column->addWidget(box);
        column->addWidget(mixed);
        _form->addLayout(column);
    }

    // Adds a number field; the hint asks on-screen keyboards for digits, while the check remains
    // what decides whether the text is accepted.
    StyleField *_spacing(const QString &name, const QString &label, const QString &hint, const QString &text,
                         std::optional<QString> (*check)(const QString &))
    {
        StyleField *field = addField(name, label, hint, text, check);
        field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return field;
    }

    void _submit() override
    {
        if (!validateFields())
            return;
        const QSet<QString> touched = this->touched();
        // The members are copied into locals so that the function below captures values and not
        // the dialog. When "alignment" or "quote" is touched its value is present, because the
        // handlers set the member before calling touch.
        const std::optional<DocumentAlignment> alignment = _alignment;
        const std::optional<bool> quote = _quote;
        // An empty line height stays without a value and means the default, whereas the empty
        // spacings below become 0.
        const std::optional<double> line = styleNumber(_line->text());
        const double before = styleNumber(_before->text()).value_or(0);
        const double after = styleNumber(_after->text()).value_or(0);
        // Touched settings are gathered in one change set and applied in a single copyWith. For
        // example, entering 12 in the field before the paragraph sets spaceBefore to 12 and leaves
        // the rest of the set as it was created.
        _pop([=](const DocumentBlockStyle &style) {
            DocumentBlockStyleChanges changes;
            if (touched.contains(u"alignment"_s))
                changes.alignment = alignment;
            if (touched.contains(u"quote"_s))
                changes.quote = quote;
            if (touched.contains(u"line"_s))
                changes.lineHeight = line;
            if (touched.contains(u"before"_s))
                changes.spaceBefore = before;
            if (touched.contains(u"after"_s))
                changes.spaceAfter = after;
            return style.copyWith(changes);
        });
    }

    DialogPop<CreatorBlockStyleTransform> _pop;
    std::optional<DocumentAlignment> _alignment;
    std::optional<bool> _quote;
    StyleField *_line;
    StyleField *_before;
    StyleField *_after;
};

} // namespace

QDialog *showCreatorInlineStyleDialog(QWidget *context, const std::optional<DocumentInlineStyle> &style,
                                      std::function<void(std::optional<CreatorInlineStyleTransform>)> onResult)
{
    return showOrvelDialog<CreatorInlineStyleTransform>(
        context,
        [style](QWidget *root, DialogPop<CreatorInlineStyleTransform> pop) -> QDialog * {
            return new CreatorInlineStyleDialog(root, style, std::move(pop));
        },
        std::move(onResult));
}

QDialog *showCreatorParagraphStyleDialog(QWidget *context, const std::optional<DocumentBlockStyle> &style,
                                         std::function<void(std::optional<CreatorBlockStyleTransform>)> onResult)
{
    return showOrvelDialog<CreatorBlockStyleTransform>(
        context,
        [style](QWidget *root, DialogPop<CreatorBlockStyleTransform> pop) -> QDialog * {
            return new CreatorParagraphStyleDialog(root, style, std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
