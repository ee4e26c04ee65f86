#pragma once

#include "channel.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace Tarvelink {

// Edits the Readout window's channels: a list to add to and remove from,
// and the fields of the channel chosen in it. channels() is the result when
// the dialog was accepted.
class ChannelsDialog : public QDialog {
    Q_OBJECT
public:
    ChannelsDialog(ChannelList channels, QWidget *parent = nullptr);

    const ChannelList &channels() const { return m_channels; }

    void cmdAdd_Click();
    void cmdRemove_Click();
    void lstChannels_Change();

    QListWidget *lstChannels = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRemove = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtUnit = nullptr;
    QLineEdit *txtPrefix = nullptr;
    QComboBox *cmbTakeBy = nullptr;
    QSpinBox *spnField = nullptr;
    QLineEdit *txtKey = nullptr;
    QComboBox *cmbSeparator = nullptr;
    QLineEdit *txtScale = nullptr;
    QLineEdit *txtOffset = nullptr;
    QSpinBox *spnDecimals = nullptr;
    QSpinBox *spnDigits = nullptr;
    QLineEdit *txtLow = nullptr;
    QLineEdit *txtHigh = nullptr;
    QComboBox *cmbOnColor = nullptr;
    QComboBox *cmbOffColor = nullptr;
    QDialogButtonBox *buttons = nullptr;

private:
    void CreateControls();
    void ShowChannel();
    void StoreChannel();
    QString ListText(const ChannelSpec &channel) const;
    static void ShowColor(QComboBox &list, const std::optional<WinColor> &color);
    static std::optional<WinColor> ChosenColor(const QComboBox &list);

    ChannelList m_channels;
    int m_current = -1;
    bool m_showing = false;
};

} // namespace Tarvelink
