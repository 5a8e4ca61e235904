// The launcher's main window: the input window that other programs find by
// its class "TMainform" and title "Quorelix".
#pragma once

#include <memory>

#include "launcher/ProgramEntry.h"
#include "ui/Form.h"

namespace qx {

class TMainForm : public TForm {
 public:
  explicit TMainForm(const OwnArguments& own);
  ~TMainForm() override;

  // Creates the window. Creating the handle runs MyInit first.
  bool Create();

  // Early initialisation that must run before the create handler: the
  // program-wide lists, the settings and the safe-mode overrides.
  void MyInit();
  void FormCreate();
  // Writes "quorelix.ini"; tells the user once when it cannot be saved.
  void SaveSettings();
  // The user chose to end the program while the settings were read.
  bool ExitRequested() const { return exitRequested_; }

  const OwnArguments& Own() const { return own_; }

  // A request another start of the program handed over, as received.
  struct ReceivedRequest {
    unsigned message = 0;
    String text;
  };
  const std::vector<ReceivedRequest>& Received() const { return received_; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void OnInstanceRequest(unsigned message);

  OwnArguments own_;
  bool exitRequested_ = false;
  bool firstStart_ = false;
  bool closing_ = false;
  std::vector<ReceivedRequest> received_;
};

// The single main window while the program runs.
extern TMainForm* MainForm;

}  // namespace qx
