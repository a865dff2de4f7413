#pragma once
#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "monitor/MonitorTarget.h"
#include "network/NetworkCheck.h"
#include "network/NetworkOperations.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
class CCommonMemoryMapWidget;
class CMonitorDlg;
class CNetworkPlan;
class IDatagramPeer;
class IPrompter;

// The network window: the nodes of a network file with their sending areas and check state, the
// picture of common memory, and check, sync, read all, write all and verify all with a result
// row per node. Not modal; the main window keeps one.
class CNetworkDlg : public QDialog {
    Q_OBJECT
public:
    enum Column { kNumberColumn, kNameColumn, kFileColumn, kArea1Column, kArea2Column, kCheckColumn, kResultColumn };

    explicit CNetworkDlg(IPrompter& prompter, QWidget* parent = nullptr);
    ~CNetworkDlg() override;

    // Reads the network file and every node's settings file and checks them, after completing or
    // rolling back a sync that was stopped part-way (a message says which). False when the
    // network file cannot be used (the message has been shown; the window then shows no nodes).
    bool Load(const std::string& path);
    // The file chosen through chooseNetworkFile, loaded; false when none was chosen or it failed.
    bool OpenChosen();
    // Reads the files again and checks them (the check button).
    void Check();
    // Makes every node's mapping table agree with the network, after one question (the sync button);
    // refused before the question when a file to be changed may not be written.
    void Sync();
    // Read, write or verify every unit in the background; false when it did not start. The
    // result rows fill in as the nodes end; Running() is false again once all have.
    bool Start(NetworkOperation operation);
    void Cancel();
    bool Running() const { return m_running; }
    // Shows the monitor over every unit of the network (the monitor button), made on first use;
    // it follows the network as the window loads it again. Null until then.
    void OpenMonitor();
    CMonitorDlg* Monitor() const { return m_monitor; }

    bool Loaded() const { return m_loaded; }
    const std::string& NetworkPath() const { return m_path; }
    const CNetworkPlan* Plan() const { return m_plan.get(); }
    const std::vector<NetworkFinding>& Findings() const { return m_findings; }
    const NetworkRunResult& LastRun() const { return m_lastRun; }
    CCommonMemoryMapWidget* MapWidget() const { return m_map; }

    // Opens a node's settings file in the editor (the main window, with its save prompt).
    std::function<bool(const std::string& path)> openInEditor;
    // Before a sync reads the node files (their paths): the editor's unsaved changes to one of
    // them are saved or dropped (its save prompt); false (Cancel) stops the sync.
    std::function<bool(const std::vector<std::string>& paths)> beforeFilesRewritten;
    // After a sync wrote these files: the editor shows what one of them holds now.
    std::function<void(const std::vector<std::string>& paths)> filesRewritten;
    // The network file to open; empty: cancelled. Unset: a file dialog.
    std::function<std::string()> chooseNetworkFile;
    // The folder a read writes the settings files into, given the one the window proposes (a
    // new folder beside the network file, named after the network and the time); empty:
    // cancelled. Unset: a folder dialog opened on the proposed folder. A folder holding the
    // network's own files is refused with a message.
    std::function<std::string(const std::string& proposed)> chooseReadFolder;
    // How the operations reach the units (a simulated peer in tests and with --simulate).
    NetworkOperationOptions operationOptions;
    // A simulated session (the program runs with --simulate): every run and the monitor talk to
    // peer instead of the network file's devices, and the window says so. hostUnits gives the
    // peer a simulated unit of its own for each node a loaded network lists (at the network
    // address the runs use, each node's number and unit number) that it does not host yet.
    void SimulateUnits(IDatagramPeer* peer,
                       std::function<void(int networkAddress, const std::vector<std::pair<int, unsigned>>& nodes)>
                           hostUnits);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Loads again from m_path; false as Load.
    bool Reload();
    void ShowNetwork();
    void FillNodeRow(int row);
    void ShowResult(const NetworkNodeResult& result);
    void Finished();
    void UpdateButtons();
    void OnNodeActivated(int row);
    void SelectNode(int node);
    // The node numbers of the selected rows (sorted); empty when none is selected.
    std::vector<int> SelectedNodes() const;
    std::string ProposedReadFolder() const;
    // Every unit of the loaded network, reached as the operations reach it.
    std::vector<MonitorTarget> Units() const;

    IPrompter& m_prompter;
    std::string m_path;
    bool m_loaded = false;
    std::unique_ptr<CNetworkPlan> m_plan;
    std::vector<NetworkFinding> m_findings;

    std::unique_ptr<CNetworkOperations> m_operations;
    NetworkOperation m_operation = NetworkOperation::Verify;
    NetworkRunResult m_lastRun;
    std::vector<NodeOutcome> m_outcomes;  // per row, for the progress bar
    int m_outside = 0;                    // rows the run does not work on
    std::thread m_worker;
    bool m_running = false;
    // Set while the window is destroyed: questions from the worker are answered Cancel.
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_workerDone{true};
    std::function<void(int networkAddress, const std::vector<std::pair<int, unsigned>>& nodes)> m_hostUnits;
    QLabel* m_simulated = nullptr;
    CMonitorDlg* m_monitor = nullptr;

    QLabel* m_title = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_sync = nullptr;
    QPushButton* m_readAll = nullptr;
    QPushButton* m_writeAll = nullptr;
    QPushButton* m_verifyAll = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_monitorButton = nullptr;
    QTableWidget* m_nodes = nullptr;
    CCommonMemoryMapWidget* m_map = nullptr;
    QListWidget* m_findingList = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
};
