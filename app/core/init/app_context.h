#pragma once

class AppMainTabStatus;
class AppStartBase;
class ChargeCategoryController;
class ChatController;
class CommonController;
class FamilyController;
class SSEConnectionController;
class UserController;

// The long-lived services the screens work with. Start-up makes them in its order, fills one of these
// and hands it to the route table once; each route hands its screen the services it uses, and a screen
// hands its parts what they use. A slot is empty while its service is not made (a screen test makes
// only what it needs). Nobody owns anything through it: start-up keeps the services for the run.
struct AppContext {
    FamilyController* families = nullptr;
    UserController* user = nullptr;
    ChatController* chat = nullptr;
    CommonController* common = nullptr;
    ChargeCategoryController* categories = nullptr;
    AppMainTabStatus* tabs = nullptr;
    // The event stream's supervisor (the developer toolbox drives it by hand).
    SSEConnectionController* stream = nullptr;
    // The start-up shell: signing out and in again, the privacy lock's way back.
    AppStartBase* shell = nullptr;
};
