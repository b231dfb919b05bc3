/*
 * Lets the user pick one local CSV file, checks it in a worker and hands its path with the line
 * count to the import screen. The read-only text field is the single store of the chosen path: the
 * panel writes it, and the check and the import screen read it. Next stays disabled until a path
 * has been set. A press then runs the check, and its result decides between opening the import
 * screen and showing an error. The busy flag spans the time from the start of the worker to its
 * completion.
 */
#include "mynumber/csv/QVDZARP0220WindowController.h"

#include <QLineEdit>
#include <memory>

#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/csv/EmployeeCsvAnalysis.h"
#include "mynumber/csv/QVDZARP0221WindowController.h"
#include "platform/ui/FolderPicker.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDWindow.h"

namespace tenmori {

QVDZARP0220WindowController::QVDZARP0220WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0220WindowController::~QVDZARP0220WindowController() = default;

void QVDZARP0220WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    mynumber::makeHeading(window, QRectF(20, kHeight - 52, kWidth - 40, 30), QStringLiteral("CSVファイルから取り込む"));
    mynumber::makeLabel(window, QRectF(20, kHeight - 90, kWidth - 40, 24),
                        QStringLiteral("取り込むCSVファイルを選択してください。"));
    txtCSVFilePath = new QLineEdit(window);
    txtCSVFilePath->setReadOnly(true);
    txtCSVFilePath->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    // The field spans x 20 to 420 (620 - 40 - 180 = 400 wide) and the button x 430 to 600, which
    // leaves a gap of 10 between them.
    setWidgetFrame(txtCSVFilePath, QRectF(20, 120, kWidth - 40 - 180, 26));
    btnSelectFromPC = mynumber::makeImageButton(window, QRectF(kWidth - 20 - 170, 120, 170, 26), "imgBtnChsFrPc",
                                                nullptr, "imgBtnChsFrPcOv", QStringLiteral("パソコンから選択"));
    btnBack = mynumber::makeImageButton(window, QRectF(20, 20, 120, 32), "imgButtonBack", nullptr, "imgButtonBackOv",
                                        QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(60, 60, 60));
    btnNext = mynumber::makeImageButton(window, QRectF(kWidth - 20 - 120, 20, 120, 32), "imgButtonNext",
                                        "imgButtonNext2", "imgButtonNextOver", QStringLiteral("次へ"));
    QObject::connect(btnSelectFromPC, &QVDButton::clicked, this, [this] { btnSelectFromPC_Click(); });
    QObject::connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    QObject::connect(btnNext, &QVDButton::clicked, this, [this] { btnNext_Click(); });
}

void QVDZARP0220WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    btnNext->setEnabled(false);
}

void QVDZARP0220WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormRegistrationMenu); }

void QVDZARP0220WindowController::openSelectPanel() {
    const QStringList chosen = FolderPicker::current().chooseOpenFiles(window(), QStringLiteral("CSVファイルを選択"),
                                                                       QString(), QStringLiteral("CSV (*.csv)"), false);
    // A cancelled panel gives an empty list, so an earlier choice and the state of Next stay as
    // they were.
    if (!chosen.isEmpty()) selectedCSVFile(chosen.first());
}

void QVDZARP0220WindowController::selectedCSVFile(const QString& path) {
    txtCSVFilePath->setText(path);
    btnNext->setEnabled(true);
}

void QVDZARP0220WindowController::asyncAnalyzeCSVData() {
    if (m_bAnalyzeCSVDataIsBusy || txtCSVFilePath->text().isEmpty()) return;
    dispProcessingScreen("処理中", true);
    m_bAnalyzeCSVDataIsBusy = true;
    auto analysis = std::make_shared<employee_csv::CsvAnalysis>();
    // The path is copied out of the text field here, on the calling thread, so the worker does not
    // touch a widget. Both lambdas share the analysis, which the worker fills before the
    // completion reads it.
    startWorker([path = txtCSVFilePath->text().toStdString(), analysis] { *analysis = bwAnalyzeCSVData_DoWork(path); },
                [this, analysis] { bwAnalyzeCSVData_RunWorkerCompleted(analysis->code, analysis->lineCount); });
}

employee_csv::CsvAnalysis QVDZARP0220WindowController::bwAnalyzeCSVData_DoWork(const std::string& path) {
    return employee_csv::analyzeCSV(path);
}

void QVDZARP0220WindowController::bwAnalyzeCSVData_RunWorkerCompleted(int code, int lineCount) {
    hideProcessingScreen();
    // The flag is cleared on both outcomes, since a refused file must leave the user free to
    // choose and check another.
    m_bAnalyzeCSVDataIsBusy = false;
    if (code == kOk) {
        openZARP0221Window(lineCount);
    } else {
        QVDCommon::displayError(code);
    }
}

void QVDZARP0220WindowController::openZARP0221Window(int lineCount) {
    auto child = makeChild(MyNumberScreen::ZARP0221, m_p_cZARP0221Window, [this] { closedZARP0221Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormCsvFileChoice);
    // The path and count must be in place before the import window loads, because its
    // windowDidLoad writes the count into a label.
    if (auto* import = dynamic_cast<QVDZARP0221WindowController*>(child.get())) {
        import->setCSVFilePath(txtCSVFilePath->text(), lineCount);
    }
    showChild(*child);
}

void QVDZARP0220WindowController::closedZARP0221Window() {
    childClosed(m_p_cZARP0221Window, mynumber::kFormCsvFileChoice);
}

}  // namespace tenmori
