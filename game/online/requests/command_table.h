#pragma once
// The command table of the game-server protocol: one row per request object of `Protocol`, in the
// order in which its constructor builds them. This is the only place where commands, payload classes,
// transports, one-at-a-time flags and timeouts are written down; `Protocol` expands it into its
// request classes, properties, receive slots, senders, dispatch map and `Protocol::commandTable()`.
//
// Rows:
//   REQUEST(lowerStem, Stem, PayloadSent, "command sent", Transport, "command received" or nullptr,
//           PayloadReceived, oneAtATime, timeout)
//     a command that the client sends: class `Stem##Request`, property `lowerStem##Request()`,
//     sender `Send##Stem##Request`, receive slot `on##Stem##Received`. Transport Udp asks the
//     connection manager for UDP (it falls back to TCP while UDP is off). A nullptr command received
//     marks a request that the server never answers; its PayloadReceived is EmptyProxy and its slot is
//     never raised.
//   EVENT(lowerStem, Stem, "command received", PayloadReceived)
//     a server event: class `Stem##Event`, property `lowerStem##Event()`, no sender, never one at a
//     time, no timeout.
// Payload classes are those nested in `Protocol`. Timeouts are in seconds of real time; 0 = never
// timed out.
//
// No two rows share a command received or a command sent (checked at compile time).
//
// The last row, "store_receipt_request", is the local game server's own: a purchase the platform's
// store completed, handed to the server with its receipt; the answer says what the account got.

// clang-format off
#define KV_PROTOCOL_COMMAND_TABLE(REQUEST, EVENT)                                                                 \
  REQUEST(ping, Ping, PingProxy, "p", Tcp, "p", PingProxy, false, 10)                                             \
  REQUEST(pingUdp, PingUdp, PingProxy, "pu", Udp, "pu", PingProxy, false, 1)                                      \
  EVENT(forceReconnect, ForceReconnect, "force_reconnect_event", ForceReconnectProxy)                             \
  REQUEST(userState, UserState, EmptyProxy, "user_state_request", Tcp,                                            \
          "user_state_response", UserStateProxy, true, 7)                                                         \
  REQUEST(clientInitFinished, ClientInitFinished, CanContinueBattleProxy, "client_initialized_request", Tcp,      \
          "client_initialized_response", CanContinueBattleProxy, true, 7)                                         \
  REQUEST(changeName, ChangeName, StringProxy, "change_name_request", Tcp,                                        \
          "change_name_response", NewNameProxy, true, 7)                                                          \
  REQUEST(setUdpEnabled, SetUdpEnabled, SuccessProxy, "set_udp_enabled_request", Tcp,                            \
          nullptr, EmptyProxy, true, 0)                                                                           \
  REQUEST(acquireFreeChest, AcquireFreeChest, EmptyProxy, "acquire_free_chest_request", Tcp,                      \
          "acquire_free_chest_response", FreeChestAcquireProxy, true, 7)                                          \
  REQUEST(purchase, Purchase, IdProxy, "purchase_request", Tcp,                                                   \
          "purchase_response", PurchaseResultProxy, true, 7)                                                      \
  REQUEST(initiateChestOpening, InitiateChestOpening, IdProxy, "initiate_chest_opening_request", Tcp,             \
          "initiate_chest_opening_response", ChestProxy, true, 7)                                                 \
  REQUEST(finishChestOpening, FinishChestOpening, IdProxy, "finish_chest_opening_request", Tcp,                   \
          "finish_chest_opening_response", ChestOpeningResultProxy, true, 7)                                      \
  REQUEST(instantlyOpenChest, InstantlyOpenChest, IdProxy, "instantly_open_chest_request", Tcp,                   \
          "instantly_open_chest_response", ChestOpeningResultProxy, true, 7)                                      \
  REQUEST(instantlyOpenChestNew, InstantlyOpenChestNew, InstantlyOpenChestProxy,                                  \
          "instantly_open_chest_new_request", Tcp,                                                                \
          "instantly_open_chest_new_response", ChestOpeningResultProxy, true, 7)                                  \
  REQUEST(buyCar, BuyCar, BuyRequestProxy, "buy_car_request", Tcp,                                                \
          "buy_car_response", BuyCarResultProxy, true, 7)                                                         \
  REQUEST(upgradeCar, UpgradeCar, IdProxy, "upgrade_car_request", Tcp,                                            \
          "upgrade_car_response", UpgradeCarResultProxy, true, 7)                                                 \
  REQUEST(listPromoCards, ListPromoCards, EmptyProxy, "list_promo_cards_request", Tcp,                            \
          "list_promo_cards_response", PromoCardsListProxy, true, 7)                                              \
  REQUEST(buyPromoCard, BuyPromoCard, IdProxy, "buy_promo_card_request", Tcp,                                     \
          "buy_promo_card_response", BuyPromoCardResultProxy, true, 7)                                            \
  REQUEST(buyCustomization, BuyCustomization, BuyCustomizationProxy, "buy_customization_request", Tcp,            \
          "buy_customization_response", BuyCustomizationResultProxy, true, 7)                                     \
  REQUEST(buyCustomizationArray, BuyCustomizationArray, BuyCustomizationArrayProxy, "buy_cusarr_request", Tcp,    \
          "buy_cusarr_response", BuyCustomizationArrayResultProxy, true, 7)                                       \
  REQUEST(changeCustomization, ChangeCustomization, ChangeCustomizationProxy, "change_customization_request",    \
          Tcp, "change_customization_response", CarProxy, true, 7)                                                \
  REQUEST(changeSuspension, ChangeSuspension, ChangeSuspensionProxy, "change_suspension_request", Tcp,            \
          "change_suspension_response", CarProxy, true, 7)                                                        \
  REQUEST(getSpecialOfferStatus, GetSpecialOfferStatus, IdProxy, "get_special_offer_status_request", Tcp,         \
          "get_special_offer_status_response", SpecialOfferProxy, true, 7)                                        \
  REQUEST(sendMessage, SendMessage, SendMessageProxy, "send_message_request", Tcp,                                \
          "send_message_response", SendMessageResultProxy, true, 7)                                               \
  EVENT(message, Message, "message_event", MessageEventProxy)                                                     \
  REQUEST(initiateAdv, InitiateAdv, EmptyProxy, "initiate_adv_request", Tcp,                                      \
          "initiate_adv_response", IdProxy, true, 7)                                                              \
  REQUEST(finishAdv, FinishAdv, IdProxy, "finish_adv_request", Tcp,                                               \
          "finish_adv_response", BonusResultProxy, true, 7)                                                       \
  REQUEST(getCrossPromoReward, GetCrossPromoReward, EmptyProxy, "get_cpromo_reward_request", Tcp,                 \
          "get_cpromo_reward_response", BonusResultProxy, true, 7)                                                \
  REQUEST(changeUserIcon, ChangeUserIcon, IdProxy, "change_user_icon_request", Tcp,                               \
          "change_user_icon_response", IdProxy, true, 7)                                                          \
  REQUEST(missionComplete, MissionComplete, MissionCompleteProxy, "mission_complete_request", Tcp,                \
          "mission_complete_response", MissionRewardProxy, true, 7)                                               \
  REQUEST(missionAdBonus, MissionAdBonus, EmptyProxy, "mission_ad_bonus_request", Tcp,                            \
          "mission_ad_bonus_response", MissionRewardProxy, true, 7)                                               \
  REQUEST(createCustomBattle, CreateCustomBattle, CreateCustomBattleProxy, "create_custom_battle_request", Tcp,   \
          "create_custom_battle_response", SuccessProxy, true, 7)                                                 \
  REQUEST(joinCustomBattle, JoinCustomBattle, JoinCustomBattleProxy, "join_custom_battle_request", Tcp,           \
          "join_custom_battle_response", SuccessProxy, true, 7)                                                   \
  REQUEST(listCustomBattles, ListCustomBattles, ListCustomBattlesProxy, "l_cb_rq", Tcp,                           \
          "l_cb_rs", ShortCustomBattleInfoPageProxy, false, 7)                                                    \
  REQUEST(grindAdBonus, GrindAdBonus, EmptyProxy, "grind_ad_bonus_request", Tcp,                                  \
          "grind_ad_bonus_response", BonusResultProxy, true, 7)                                                   \
  REQUEST(multiplayerAdBonus, MultiplayerAdBonus, IdProxy, "multiplayer_ad_bonus_request", Tcp,                   \
          "multiplayer_ad_bonus_response", BonusResultProxy, true, 7)                                             \
  REQUEST(fbLike, FbLike, EmptyProxy, "fb_like_request", Tcp,                                                     \
          "fb_like_response", BonusResultProxy, true, 7)                                                          \
  EVENT(subscriptionStatusChange, SubscriptionStatusChange, "subscription_status_change_event",                   \
        SubscriptionStatusProxy)                                                                                  \
  REQUEST(subscriptionStatus, SubscriptionStatus, EmptyProxy, "subscription_status_request", Tcp,                 \
          "subscription_status_response", SubscriptionStatusProxy, false, 0)                                      \
  REQUEST(dailyBonus, DailyBonus, EmptyProxy, "daily_bonus_request", Tcp,                                         \
          "daily_bonus_response", DailyBonusResultProxy, true, 7)                                                 \
  REQUEST(finishSeason, FinishSeason, EmptyProxy, "finish_season_request", Tcp,                                   \
          "finish_season_response", SeasonRewardProxy, true, 7)                                                   \
  EVENT(unexpectedExitToGarage, UnexpectedExitToGarage, "force_garage_event", ErrorProxy)                         \
  REQUEST(enterQueue, EnterQueue, EnterQueueProxy, "enter_queue_request", Tcp,                                    \
          "enter_queue_response", EnterQueueResultProxy, true, 7)                                                 \
  REQUEST(leaveQueue, LeaveQueue, EmptyProxy, "leave_queue_request", Tcp,                                         \
          "leave_queue_response", SuccessProxy, true, 7)                                                          \
  EVENT(battleStart, BattleStart, "battle_start_event", BattleInfoProxy)                                          \
  REQUEST(readyToBattle, ReadyToBattle, EmptyProxy, "ready_to_battle_request", Tcp,                               \
          "ready_to_battle_response", CurrentBattleStateProxy, false, 0)                                          \
  EVENT(raceStart, RaceStart, "race_start_event", EmptyProxy)                                                     \
  REQUEST(carStateUpdate, CarStateUpdate, CarStateArrayProxy, "a", Udp, "b", IdProxy, false, 0)                   \
  REQUEST(carStateConfirm, CarStateConfirm, IdProxy, "c", Udp, nullptr, EmptyProxy, false, 0)                     \
  EVENT(worldState, WorldState, "d", WorldStateArrayProxy)                                                        \
  EVENT(playerJoined, PlayerJoined, "player_joined_event", PlayerInfoProxy)                                       \
  EVENT(playerLeft, PlayerLeft, "player_left_event", PlayerInfoProxy)                                             \
  EVENT(onTrackDropSpawned, OnTrackDropSpawned, "drop_spawned_event", OnTrackDropSpawnedProxy)                    \
  EVENT(onTrackDropRemoved, OnTrackDropRemoved, "drop_removed_event", OnTrackDropRemovedProxy)                    \
  REQUEST(battleResult, BattleResult, BattleResultProxy, "battle_result_request", Tcp,                            \
          "battle_result_response", EmptyProxy, false, 3)                                                         \
  REQUEST(tutorialBattleResult, TutorialBattleResult, TutorialBattleResultProxy, "tut_battle_res_req", Tcp,       \
          "tut>battle_res_res", SuccessProxy, false, 7)                                                           \
  EVENT(battleReward, BattleReward, "battle_reward_event", BattleRewardProxy)                                     \
  REQUEST(battleConcede, BattleConcede, EmptyProxy, "battle_concede_request", Tcp, nullptr, EmptyProxy, false, 0) \
  REQUEST(recordQuestProgress, RecordQuestProgress, QuestProgressReqProxy, "q_prog_req", Tcp,                     \
          "q_prog_resp", QuestStatusArrayProxy, true, 7)                                                          \
  REQUEST(listQuests, ListQuests, EmptyProxy, "qlist_req", Tcp, "qlist_resp", QuestStatusArrayProxy, false, 0)    \
  REQUEST(claimQuestReward, ClaimQuestReward, DoubleIdProxy, "claimq_req", Tcp,                                   \
          "claimq_resp", PrizeResultProxy, false, 0)                                                              \
  REQUEST(claimBattlePassReward, ClaimBattlePassReward, EmptyProxy, "claimbp_req", Tcp,                           \
          "claimbp_resp", PrizeResultProxy, false, 0)                                                             \
  REQUEST(battlePassAdv, BattlePassAdv, EmptyProxy, "bpadv_req", Tcp, "bpadv_resp", PrizeResultProxy, false, 0)   \
  REQUEST(dailyQuestsRefresh, DailyQuestsRefresh, DailyQuestsRefreshReqProxy, "dqr_req", Tcp,                     \
          "dqr_resp", DailyQuestsRefreshResProxy, false, 0)                                                       \
  EVENT(questDelta, QuestDelta, "qdelta_evt", QuestStatusArrayProxy)                                              \
  REQUEST(getDecalData, GetDecalData, DecalRequestProxy, "gdecal_req", Tcp,                                       \
          "gdecal_resp", FullDecalDataProxy, false, 0)                                                            \
  REQUEST(setDecalData, SetDecalData, DecalDataProxy, "sdecal_req", Tcp,                                          \
          "sdecal_resp", DecalUpdateResultProxy, false, 0)                                                        \
  REQUEST(buyDecalSlot, BuyDecalSlot, BuyRequestProxy, "buydecslot_req", Tcp,                                     \
          "buydecslot_resp", UpgradeCarResultProxy, false, 0)                                                     \
  REQUEST(buyDecalLayersPack, BuyDecalLayersPack, BuyRequestProxy, "buydeclay_req", Tcp,                          \
          "buydeclay_resp", UpgradeCarResultProxy, false, 0)                                                      \
  REQUEST(storeReceipt, StoreReceipt, StoreReceiptProxy, "store_receipt_request", Tcp,                            \
          "store_receipt_response", PrizeResultProxy, false, 0)
// clang-format on
