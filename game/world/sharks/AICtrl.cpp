#include "game/world/sharks/AICtrl.h"

#include "game/shell/Send.h"

void AICtrl::awake() {
  SingletonComponent<AICtrl>::awake();
  Send::RegisterMsg(SendType::Init, BroadcastCallBack(this, &AICtrl::Init));
  Send::RegisterMsg(SendType::Continue, BroadcastCallBack(this, &AICtrl::Continue));
  Send::RegisterMsg(SendType::ResetResource, BroadcastCallBack(this, &AICtrl::ResetResource));
}

void AICtrl::onDestroy() {
  Send::UnregisterMsg(SendType::Init, BroadcastCallBack(this, &AICtrl::Init));
  Send::UnregisterMsg(SendType::Continue, BroadcastCallBack(this, &AICtrl::Continue));
  Send::UnregisterMsg(SendType::ResetResource, BroadcastCallBack(this, &AICtrl::ResetResource));
}

void AICtrl::OnUpdate() {}

void AICtrl::Init(const MsgArgs&) {}

void AICtrl::Continue(const MsgArgs&) {}

void AICtrl::ResetResource(const MsgArgs&) {}

const std::array<const char*, 129> AICtrl::_name = {
    "WindyGod",     "Elactix",     "Toxic",        "Swift",       "SwiftFox",     "Mind",          "Ionic",
    "Global",       "LeSpank",     "Oceans",       "Snowman",     "Rostro",       "Galactic",      "Destroyer",
    "Mind",         "ImagineYOU",  "SkyxQueen",    "Chadkitten",  "Stripyrex",    "TheNasty",      "Exlibur101",
    "Jaredboom",    "Trickordie",  "Quickand",     "Bangar",      "Need4andre",   "Jedter",        "Koolstack",
    "Smarttypus",   "Tornado",     "Volcanic",     "Apocalypse",  "Supra",        "Zombiesare",    "GunDown",
    "Bloodo",       "Knives",      "Swords",       "Beast",       "Natural",      "Champ",         "IamRage",
    "ChaosMourn",   "RawrGuard",   "Angel123",     "CrazedMaaana", "EraZorA",     "theJungle",     "Fruzzer",
    "Freeaak",      "Illusion",    "SniperGot",    "Luffy",       "RapidCrocs",   "Nami",          "Dodger",
    "ChromeIsHere", "UnDeadAlive", "Salvatore",    "TheAbyss",    "Witching",     "GUNS",          "NinjaTk",
    "Shaolin",      "NoNoob",      "BeatME",       "HelloCREEP",  "DieOrBye",     "Orbit",         "THEsun",
    "BlueTears",    "GameTruce",   "Iamchaakra",   "SeekNDstroy", "Bullets",      "Laidto",        "IronMAN",
    "BadBaneCat",   "AnimeReaper", "Apocalypse",   "Knuckles",    "atomsmasher",  "Beasthunt",     "GamerPeriod",
    "BlueCheese",   "Brooklyn",    "Brownstone",   "BulletStorm", "ColdSystem",   "CosmicFunk",    "EasyR1der",
    "EliteCommando", "FarewellTo", "Scorpio",      "HardlyDanger", "HomelessPower", "IceColdCash", "IllegalPete",
    "Imperator",    "KindaHomicidal", "FaceKilla", "kronosaurus", "TheStreets",   "-Worf",         "Malicious",
    "ManBEarPiG",   "MassiveVoid", "MortalMonkey", "Haunted",     "MrVengeance",  "Nanosoldier",   "NePirate",
    "Cbulletspong", "Pheonix",     "Piddle",       "Pocket",      "ProteusZero",  "RainbowSeven",  "Reanimator",
    "Shinobi",      "wishMaid",    "ThePene",      "TheGreat",    "TheJDMy",      "TheNameless",   "ThePhoenix",
    "TheReal",      "TheSwiss",    "Combustion"};
