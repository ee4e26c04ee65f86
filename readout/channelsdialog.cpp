/*
 * Edits a private copy of the channel list, one channel at a time, in a list beside a form.
 * Selecting a row makes ShowChannel fill the form from that channel; a user's edit makes
 * StoreChannel write the whole form back to it. m_current ties the two together, and m_showing
 * keeps the filling from being taken for an edit. List rows and m_channels must stay in the same
 * order and number, since one index serves both.
 */
#include "channelsdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace Tarvelink {

namespace {

// Empty text or no number: none.
std::optional<double> ReadLimit(const QLineEdit *edit) {
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString LimitText(const std::optional<double> &value) {
    return value ? QString::number(*value) : QString();
}

struct NamedColor {
    const char *name;
    WinColor color;
};
constexpr NamedColor Colors[] = {
    {"Yellow", RGBColor(255, 255, 0)}, {"Orange", RGBColor(255, 128, 0)},
    {"Red", RGBColor(255, 0, 0)},      {"Green", RGBColor(0, 255, 0)},
    {"Cyan", RGBColor(0, 255, 255)},   {"White", RGBColor(255, 255, 255)},
    {"Blue", RGBColor(0, 0, 255)},     {"Dark grey", RGBColor(48, 48, 48)},
    {"Black", RGBColor(0, 0, 0)},
};

void FillColors(QComboBox &list) {
    // This first entry carries no data, which is how ChosenColor tells "no colour set" from a real
    // one; ShowColor relies on it being at index 0.
    list.addItem(QStringLiteral("The display's own"));
    for (const NamedColor &named : Colors)
        list.addItem(QString::fromLatin1(named.name), QVariant::fromValue(uint(named.color)));
}

} // namespace

ChannelsDialog::ChannelsDialog(ChannelList channels, QWidget *parent)
    : QDialog(parent), m_channels(std::move(channels)) {
    setWindowTitle(QStringLiteral("Readout Channels"));
    CreateControls();
    for (const ChannelSpec &channel : m_channels)
        lstChannels->addItem(ListText(channel));
    if (!m_channels.empty())
        lstChannels->setCurrentRow(0);
    // An empty list signals no row change, so this call is what disables the form then.
    ShowChannel();
}

void ChannelsDialog::CreateControls() {
    lstChannels = new QListWidget;
    cmdAdd = new QPushButton(QStringLiteral("&Add"));
    cmdRemove = new QPushButton(QStringLiteral("&Remove"));
    txtName = new QLineEdit;
    txtUnit = new QLineEdit;
    txtPrefix = new QLineEdit;
    txtPrefix->setPlaceholderText(QStringLiteral("every line"));
    cmbTakeBy = new QComboBox;
    // The order counts: StoreChannel takes index 1 as by key, and ShowChannel sets 0 or 1 to
    // match.
    cmbTakeBy->addItems({QStringLiteral("Field"), QStringLiteral("Key")});
    spnField = new QSpinBox;
    spnField->setRange(1, 1000);
    txtKey = new QLineEdit;
    cmbSeparator = new QComboBox;
    // These must stay in the order of FieldSeparator, because the index is cast to the enum and
    // back.
    cmbSeparator->addItems({QStringLiteral("Comma"), QStringLiteral("Semicolon"),
                            QStringLiteral("Tab"), QStringLiteral("Spaces")});
    txtScale = new QLineEdit;
    txtOffset = new QLineEdit;
    spnDecimals = new QSpinBox;
    spnDecimals->setRange(0, 9);
    spnDigits = new QSpinBox;
    spnDigits->setRange(1, 20);
    txtLow = new QLineEdit;
    txtHigh = new QLineEdit;
    txtLow->setPlaceholderText(QStringLiteral("none"));
    txtHigh->setPlaceholderText(QStringLiteral("none"));
    cmbOnColor = new QComboBox;
    cmbOffColor = new QComboBox;
    FillColors(*cmbOnColor);
    FillColors(*cmbOffColor);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), txtName);
    form->addRow(QStringLiteral("Unit"), txtUnit);
    form->addRow(QStringLiteral("Lines beginning with"), txtPrefix);
    form->addRow(QStringLiteral("Take by"), cmbTakeBy);
    form->addRow(QStringLiteral("Field (from 1)"), spnField);
    form->addRow(QStringLiteral("Separator"), cmbSeparator);
    form->addRow(QStringLiteral("Key"), txtKey);
    form->addRow(QStringLiteral("Scale"), txtScale);
    form->addRow(QStringLiteral("Offset"), txtOffset);
    form->addRow(QStringLiteral("Decimals"), spnDecimals);
    form->addRow(QStringLiteral("Digits"), spnDigits);
    form->addRow(QStringLiteral("Low limit"), txtLow);
    form->addRow(QStringLiteral("High limit"), txtHigh);
    form->addRow(QStringLiteral("Lit segments"), cmbOnColor);
    form->addRow(QStringLiteral("Unlit segments"), cmbOffColor);

    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(cmdAdd);
    listButtons->addWidget(cmdRemove);
    auto *left = new QVBoxLayout;
    left->addWidget(lstChannels);
    left->addLayout(listButtons);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(form, 1);
    auto *all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(buttons);

    connect(cmdAdd, &QPushButton::clicked, this, &ChannelsDialog::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &ChannelsDialog::cmdRemove_Click);
    connect(lstChannels, &QListWidget::currentRowChanged, this,
            &ChannelsDialog::lstChannels_Change);
    // OK stores the shown channel once more before closing. Cancel needs no undoing here, as the
    // edits went only into the dialog's own copy.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        StoreChannel();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited comes from typing only, not from setText. The spin boxes and combo boxes below
    // signal changes made by code as well, which is why StoreChannel checks m_showing.
    for (QLineEdit *edit :
         {txtName, txtUnit, txtPrefix, txtKey, txtScale, txtOffset, txtLow, txtHigh})
        connect(edit, &QLineEdit::textEdited, this, &ChannelsDialog::StoreChannel);
    for (QSpinBox *spin : {spnField, spnDecimals, spnDigits})
        connect(spin, &QSpinBox::valueChanged, this, &ChannelsDialog::StoreChannel);
    for (QComboBox *combo : {cmbTakeBy, cmbSeparator, cmbOnColor, cmbOffColor})
        connect(combo, &QComboBox::currentIndexChanged, this, &ChannelsDialog::StoreChannel);
}

QString ChannelsDialog::ListText(const ChannelSpec &channel) const {
    return channel.Name.isEmpty() ? QStringLiteral("(no name)") : channel.Name;
}

// A colour from the settings file that the list does not name is added to it.
void ChannelsDialog::ShowColor(QComboBox &list, const std::optional<WinColor> &color) {
    if (!color) {
        list.setCurrentIndex(0);
        return;
    }
    int index = list.findData(QVariant::fromValue(uint(*color)));
    if (index < 0) {
        // The new entry stays in this combo box, so the next channel with the same colour finds it
        // instead of adding it twice.
        list.addItem(QStringLiteral("Custom %1").arg(*color), QVariant::fromValue(uint(*color)));
        index = list.count() - 1;
    }
    list.setCurrentIndex(index);
}

std::optional<WinColor> ChannelsDialog::ChosenColor(const QComboBox &list) {
    const QVariant data = list.currentData();
    return data.isValid() ? std::optional<WinColor>(data.toUInt()) : std::nullopt;
}

// Keeps the shown channel's edits, then appends one that guesses the next field: after two
// channels comes "Channel 3" on field 3, with the separator of the last. The channel goes into
// m_channels before its row is selected, because selecting runs ShowChannel, which looks it up
// there.
void ChannelsDialog::cmdAdd_Click() {
    StoreChannel();
    ChannelSpec channel;
    channel.Name = QStringLiteral("Channel %1").arg(m_channels.size() + 1);
    channel.Field = int(m_channels.size()) + 1;
    if (!m_channels.empty())
        channel.Separator = m_channels.back().Separator;
    m_channels.push_back(channel);
    lstChannels->addItem(ListText(channel));
    lstChannels->setCurrentRow(int(m_channels.size()) - 1);
}

void ChannelsDialog::cmdRemove_Click() {
    const int row = lstChannels->currentRow();
    if (row < 0 || row >= int(m_channels.size()))
        return;
    // With no current channel StoreChannel does nothing, so the form's old contents cannot land in
    // the channel that moves up into this row.
    m_current = -1;
    m_channels.erase(m_channels.begin() + row);
    // takeItem hands the item over to the caller, who must delete it. It may also move the current
    // row while removing, so the call after it fills the form again by the row finally settled on.
    delete lstChannels->takeItem(row);
    lstChannels_Change();
}

void ChannelsDialog::lstChannels_Change() {
    m_current = lstChannels->currentRow();
    ShowChannel();
}

void ChannelsDialog::ShowChannel() {
    m_current = lstChannels->currentRow();
    // The current row is -1 when nothing is selected; the form and Remove are then disabled and
    // the old texts left alone.
    const bool any = m_current >= 0 && m_current < int(m_channels.size());
    for (QWidget *w :
         std::initializer_list<QWidget *>{txtName, txtUnit, txtPrefix, cmbTakeBy, spnField, txtKey,
                                          cmbSeparator, txtScale, txtOffset, spnDecimals, spnDigits,
                                          txtLow, txtHigh, cmbOnColor, cmbOffColor, cmdRemove})
        w->setEnabled(any);
    if (!any)
        return;
    // Setting a combo box or spin box calls StoreChannel at once. Unguarded, choosing "Key" below
    // would store the form while txtKey still holds the previous channel's key.
    m_showing = true;
    const ChannelSpec &c = m_channels[m_current];
    txtName->setText(c.Name);
    txtUnit->setText(c.Unit);
    txtPrefix->setText(c.Prefix);
    cmbTakeBy->setCurrentIndex(c.Key.isEmpty() ? 0 : 1);
    spnField->setValue(c.Field);
    txtKey->setText(c.Key);
    cmbSeparator->setCurrentIndex(int(c.Separator));
    txtScale->setText(QString::number(c.Scale));
    txtOffset->setText(QString::number(c.Offset));
    spnDecimals->setValue(c.Decimals);
    spnDigits->setValue(c.Digits);
    txtLow->setText(LimitText(c.Low));
    txtHigh->setText(LimitText(c.High));
    ShowColor(*cmbOnColor, c.OnColor);
    ShowColor(*cmbOffColor, c.OffColor);
    // Narrows the general enabling above: a channel is read by key or by field and separator, so
    // only the inputs in use stay open.
    txtKey->setEnabled(!c.Key.isEmpty());
    spnField->setEnabled(c.Key.isEmpty());
    cmbSeparator->setEnabled(c.Key.isEmpty());
    m_showing = false;
}

// Every edit goes into the channel at once; text that reads as no number
// leaves scale and offset as they were.
void ChannelsDialog::StoreChannel() {
    if (m_showing || m_current < 0 || m_current >= int(m_channels.size()))
        return;
    ChannelSpec &c = m_channels[m_current];
    c.Name = txtName->text().trimmed();
    c.Unit = txtUnit->text().trimmed();
    // Blanks may belong to a prefix ("T: ").
    c.Prefix = txtPrefix->text();
    const bool byKey = cmbTakeBy->currentIndex() == 1;
    // An empty Key is what makes a channel read by field, so choosing Field must clear it. The
    // text stays in txtKey and is taken again if the user switches back while this channel is
    // shown.
    c.Key = byKey ? txtKey->text().trimmed() : QString();
    // Goes by the combo box and not by c.Key: right after "Key" is chosen the key may still be
    // empty, and the user must be able to type it. Until then the channel goes on reading by
    // field.
    txtKey->setEnabled(byKey);
    spnField->setEnabled(!byKey);
    cmbSeparator->setEnabled(!byKey);
    c.Field = spnField->value();
    c.Separator = FieldSeparator(cmbSeparator->currentIndex());
    bool ok = false;
    if (const double scale = txtScale->text().toDouble(&ok); ok && std::isfinite(scale))
        c.Scale = scale;
    if (const double offset = txtOffset->text().toDouble(&ok); ok && std::isfinite(offset))
        c.Offset = offset;
    c.Decimals = spnDecimals->value();
    c.Digits = spnDigits->value();
    // Unlike scale and offset, a limit that does not read as a number is removed, so emptying the
    // text switches it off.
    c.Low = ReadLimit(txtLow);
    c.High = ReadLimit(txtHigh);
    c.OnColor = ChosenColor(*cmbOnColor);
    c.OffColor = ChosenColor(*cmbOffColor);
    // The name may have changed, so the row's text follows it.
    lstChannels->item(m_current)->setText(ListText(c));
}

} // namespace Tarvelink
