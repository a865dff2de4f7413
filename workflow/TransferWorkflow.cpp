/*
 * Runs the write, read and verify sequences against the unit. Each sequence pulls the host's
 * controls, checks the pages where needed, opens the link and checks the unit model, then
 * transfers and shows the outcome. Every exit after a successful OpenPlc closes the link again.
 * RunBusy wraps a sequence for the command handlers: it sets the busy state and the progress text,
 * routes chunk progress to the host, and restores all of it afterwards.
 */
#include "workflow/TransferWorkflow.h"

#include "comm/CommuProcess.h"
#include "model/Messages.h"
#include "model/Prompter.h"
#include "workflow/UnitOperations.h"

namespace {
constexpr int kSending = 32935, kReceiving = 32936, kVerifying = 33070;
constexpr int kAskWrite = 32941, kAskRead = 32909;
constexpr int kIpMethodInvalid = 32939, kBaudRateInvalid = 32940, kExtensionInvalid = 32942;
constexpr int kTransferDone = 33030, kVerifyAborted = 33009;
constexpr int kVerifyMatch = 32891, kVerifyMismatch = 32892;
}  // namespace

CTransferWorkflow::CTransferWorkflow(CCommuProcess& commu, CUnitSettings& record, IPrompter& prompter,
                                     ITransferHost& host, std::function<size_t()> verifyRowCount)
    : m_commu(commu), m_record(record), m_prompter(prompter), m_host(host), m_verifyRowCount(std::move(verifyRowCount)) {}

void CTransferWorkflow::RunBusy(int progressId, bool (CTransferWorkflow::*sequence)()) {
    m_host.SetBusy(true);
    // The current text is kept so the status pane shows it again after the sequence.
    const std::string remembered = m_host.ProgressText();
    m_host.SetProgressText(MessageText(progressId));
    // The hook is cleared on the way out so no callback holding this outlives the sequence. The
    // host is then sent 0 of 0, meaning no chunks.
    m_commu.SetChunkProgress([this](int done, int total) { m_host.SetChunkProgress(done, total); });
    (this->*sequence)();
    m_commu.SetChunkProgress({});
    m_host.SetChunkProgress(0, 0);
    m_host.SetProgressText(remembered);
    m_host.SetBusy(false);
}

void CTransferWorkflow::OnTransferToPlc() {
    RunBusy(kSending, &CTransferWorkflow::TransferToPlc);
}

void CTransferWorkflow::OnTransferFromPlc() {
    RunBusy(kReceiving, &CTransferWorkflow::TransferFromPlc);
}

void CTransferWorkflow::OnVerify() {
    RunBusy(kVerifying, &CTransferWorkflow::VerifyWithPlc);
}

bool CTransferWorkflow::CheckUnitModel() {
    return ::CheckUnitModel(m_commu, m_prompter);
}

bool CTransferWorkflow::AskToWrite(IPrompter& prompter) {
    // Any answer other than No counts as agreement.
    return prompter.Show(kAskWrite, {}, PromptButtons::YesNo, PromptIcon::Exclamation) != PromptAnswer::No;
}

bool CTransferWorkflow::TransferToPlc() {
    m_host.PullControls();
    if (!m_host.CheckAllPages(false)) return false;
    if (!m_host.CheckLocalOtherOverlap()) return false;
    // A caller that already asked once for several units skips the question.
    if (!m_confirmed && !AskToWrite(m_prompter)) return false;
    if (!m_commu.OpenPlc()) return false;
    // A failed model check closes the link opened just above before returning.
    if (!CheckUnitModel()) {
        m_commu.ClosePlc();
        return false;
    }
    const std::string& model = m_commu.m_unitModel;
    // The last two characters pick the model rules: "VR4K-LUX22" gives "22". A model shorter than
    // two characters is compared whole and matches no branch.
    const std::string ending = model.size() >= 2 ? model.substr(model.size() - 2) : model;
    if (ending == "22") {
        const int method = m_host.IpAddressMethodIndex();
        // For "22" models, IP address method indices 0 and 1 are refused outright with a message
        // and no question.
        if (method == 0 || method == 1) {
            m_prompter.Message(kIpMethodInvalid, {}, PromptIcon::Exclamation);
            m_commu.ClosePlc();
            return false;
        }
    } else if (ending == "01" || ending == "02" || ending == "12") {
        // stop is true only when the user picks Cancel; OK goes on.
        auto stop = [this](int question) {
            return m_prompter.Show(question, {}, PromptButtons::OkCancel, PromptIcon::Exclamation) ==
                   PromptAnswer::Cancel;
        };
        // Short-circuiting orders the questions: the baud rate question comes first, and the
        // extension question is asked only if that one did not stop the write.
        if ((m_host.AutomaticBaudRate() && stop(kBaudRateInvalid)) || (m_host.ExtensionOn() && stop(kExtensionInvalid))) {
            m_commu.ClosePlc();
            return false;
        }
    }
    // The pages are stored first, so the mapping method read next is the one just stored.
    m_host.StorePagesIntoRecord();
    m_commu.m_mapMethod = m_record.pc.mappingTableMethod;
    m_commu.WriteUnitToPlc();
    // The write is judged by m_error afterwards; the done message appears only on success.
    const bool ok = m_commu.m_error == 0;
    if (ok) m_prompter.Message(kTransferDone);
    m_commu.ClosePlc();
    return ok;
}

bool CTransferWorkflow::TransferFromPlc() {
    m_host.PullControls();
    // Only No stops; any other answer goes on.
    if (m_prompter.Show(kAskRead, {}, PromptButtons::YesNo, PromptIcon::Exclamation) == PromptAnswer::No) return false;
    if (!m_commu.OpenPlc()) return false;
    if (!CheckUnitModel()) {
        m_commu.ClosePlc();
        return false;
    }
    m_commu.ReadUnitFromPlc();
    if (m_commu.m_error) {
        m_commu.ClosePlc();
        return false;
    }
    // The pages show the record only after a read without error.
    m_host.LoadPagesFromRecord();
    m_commu.ClosePlc();
    m_prompter.Message(kTransferDone);
    return true;
}

bool CTransferWorkflow::VerifyWithPlc() {
    if (clearVerifyResult) clearVerifyResult();
    m_host.PullControls();
    if (!m_host.CheckAllPages(false)) return false;
    if (!m_commu.OpenPlc()) return false;
    if (!CheckUnitModel()) {
        m_commu.ClosePlc();
        return false;
    }
    // The node count is copied before the store so the stored record carries it.
    m_host.CopyNodeCountToSystemSettings();
    m_host.StorePagesIntoRecord();
    m_commu.m_mapMethod = m_record.pc.mappingTableMethod;
    // A verify that ran with differences still returns true. Only a failed or erroring verify
    // shows the aborted message, and the row count alone decides mismatch from match.
    bool ok = m_commu.VerifyUnitWithPlc() && m_commu.m_error == 0;
    if (!ok) {
        m_prompter.Message(kVerifyAborted);
    } else if (m_verifyRowCount() > 0) {
        m_prompter.Message(kVerifyMismatch);
        m_host.ShowVerifyResult();
    } else {
        m_prompter.Message(kVerifyMatch);
    }
    m_commu.ClosePlc();
    return ok;
}
