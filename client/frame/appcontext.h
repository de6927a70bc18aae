#pragma once

namespace kitabora {

struct Stores;
class ApiClient;
class UserContext;
class SchoolContext;
class Router;
class Toasts;
class Changes;

// What every screen is built with: the process's stores, the service client,
// the user and school contexts, navigation, toasts, and the way every change
// a user makes reaches the school service. Owned by the shell.
struct AppContext {
    Stores& stores;
    ApiClient& api;
    UserContext& user;
    SchoolContext& school;
    Router& router;
    Toasts& toasts;
    Changes& changes;
};

} // namespace kitabora
