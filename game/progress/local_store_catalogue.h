#pragma once
// What the local store (engine/platform/local_store.h) sells when the game runs on this machine
// without an app store: one table of the shipped dictionary's in-app products with the titles and
// test prices the store quotes (US dollars; no money changes hands). A product the dictionary lists
// and this table does not is reported by the store as not available for purchase, so the purchase
// manager leaves it out of its list. Main thread only.
#include <string>

#include "engine/platform/local_store.h"

namespace game {

/// The local store's catalogue; the owned-products file is the store's default one.
eng::LocalStoreSettings LocalStoreCatalogue();

/// Makes the desktop store with this catalogue the platform's store (its purchase dialog is
/// answered through eng::DesktopStore::Confirm and Cancel); its receipts are signed under
/// `receiptKey`, the key the game server checks them by (empty: unsigned, which the server refuses).
void InstallLocalStore(std::string receiptKey = {});

}  // namespace game
