#pragma once
// Whether the assets being loaded now come from the server (a ride's track bundle being fetched):
// the loading screens' indicator then says so. Set by the state that loads them; cleared by the one
// services reset. Main thread only.
namespace game::AssetsFromServer {

bool loading();
void SetLoading(bool loading);

}  // namespace game::AssetsFromServer
