#pragma once

#include "core/communication/sms.h"

#include <QDialog>

namespace kitabora {

// One send: who it went to, what each message cost, and where each stands.
class CampaignDialog : public QDialog {
    Q_OBJECT
public:
    explicit CampaignDialog(const SmsCampaign& campaign, QWidget* parent = nullptr);

    QString campaignId() const { return m_campaignId; }

private:
    QString m_campaignId;
};

} // namespace kitabora
