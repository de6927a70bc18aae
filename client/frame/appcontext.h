#pragma once

namespace kitabora {

struct Stores;
class ApiClient;
class UserContext;
class SchoolContext;
class Router;
class Toasts;

// What every screen is built with: the process's stores, the service client,
// the user and school contexts, navigation and toasts. Owned by the shell.
struct AppContext {
    Stores& stores;
    ApiClient& api;
    UserContext& user;
    SchoolContext& school;
    Router& router;
    Toasts& toasts;
};

} // namespace kitabora
