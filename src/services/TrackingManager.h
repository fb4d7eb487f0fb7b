#pragma once
// App-install tracking hooks. Both operations do nothing and nothing calls them; they keep the
// place where an attribution service would be registered and asked.
// (`register` is a reserved word in C++, hence the trailing underscore.)
namespace game {

class TrackingManager {
public:
    static void register_() {}
    static void request() {}
};

}  // namespace game
