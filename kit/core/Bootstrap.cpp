/*
 * Creates the declared services, keeps them in one ordered list of weak references and tells
 * observers about them. awake() claims the single instance slot, loads the package switches, then
 * passes the rows in sorted order to Inject(); start() adds the components of its own hierarchy
 * and runs the start-up steps. The static observer calls work on the live registry and do nothing
 * without one. Exceptions from start-up steps and observers are caught, so one failure does not
 * end the loop.
 */
#include "kit/core/Bootstrap.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "kit/core/Development.h"
#include "kit/core/IStartup.h"
#include "kit/core/KitServices.h"
#include "kit/core/KitTypes.h"
#include "kit/core/TypeNames.h"

namespace Quellio::Lumakit::Core {

namespace {
std::string MessageOf(const std::exception_ptr& error) {
  try {
    // Rethrowing is how the exception's type is recovered from the pointer, which must not be
    // null.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

std::vector<const ServiceRegistration*> InjectionOrder(std::span<const ServiceRegistration> discovered) {
  std::vector<const ServiceRegistration*> order;
  order.reserve(discovered.size());
  for (const ServiceRegistration& row : discovered) order.push_back(&row);
  // Stability keeps ties in table order: rows A(5), B(0), C(5) come out as B, A, C. The result
  // points into `discovered`, so that table must outlive it.
  std::stable_sort(order.begin(), order.end(),
                   [](const ServiceRegistration* a, const ServiceRegistration* b) {
                     return a->inject.Order < b->inject.Order;
                   });
  return order;
}

std::span<const ServiceRegistration> Bootstrap::DiscoverServices() const { return KitServices(); }

void Bootstrap::awake() {
  if (s_Instance) {
    // A later scene brought its own registry: the first one stays. The engine removes an
    // object at the end of the frame at the earliest; until then this one does nothing.
    engine::Destroy(&gameObject());
    return;
  }
  m_IsRegistry = true;
  s_Instance = this;
  RegisterKitTypes();  // the configuration assets the services load

  // Must precede the loop below, because Inject() asks these switches whether a row's package is
  // on.
  serviceConfigurations = ServiceConfigurations::Load();
  for (const ServiceRegistration* row : InjectionOrder(DiscoverServices())) Inject(*row);

  for (const engine::Weak<engine::GameObject>& keep : dontDestroyObjects) {
    if (keep) engine::KeepOnSceneLoad(keep.get());
  }
  engine::KeepOnSceneLoad(&gameObject());
}

void Bootstrap::Inject(const ServiceRegistration& row) {
  const InjectServiceAttribute& inject = row.inject;
  if (!IsServiceEnable(inject.Package) || !inject.Enable) return;
  // A TargetPlatform of -1 matches any platform.
  if (inject.TargetPlatform != -1 &&
      inject.TargetPlatform != static_cast<int32_t>(engine::Application::platform())) {
    return;
  }
  if (!row.isComponent) {
    Append(row.create());
    return;
  }
  engine::GameObject* host = gameObject().scene().createGameObject(row.shortName);
  if (!inject.ObjectName.empty()) host->name = std::string(inject.ObjectName);
  engine::Component* service = row.addTo(*host);
  engine::KeepOnSceneLoad(host);
  m_Services.emplace_back(service);
  Development::Log("Inject " + row.shortName, LogType::Log);
}

void Bootstrap::Append(std::unique_ptr<engine::Object> plain) {
  // The weak entry is taken first, since `plain` is null once it has been moved into the owning
  // list.
  m_Services.emplace_back(plain.get());
  m_PlainServices.push_back(std::move(plain));
}

void Bootstrap::start() {
  if (!m_IsRegistry) return;
  std::vector<engine::Component*> own;
  gameObject().getComponentsInChildren<engine::Component>(own);
  // These land behind the injected services, so a lookup by type meets an injected match first.
  // They are added before RunStartups() so that start-up steps can find them.
  for (engine::Component* c : own) m_Services.emplace_back(c);
  RunStartups();
}

void Bootstrap::RunStartups() {
  // Walks the table in discovery order, not sorted by Order. A row that was not injected normally
  // finds null, which the cast below passes on as null and the loop skips.
  for (const ServiceRegistration& row : DiscoverServices()) {
    if (!row.startup) continue;
    engine::Object* service = row.find(*this);
    auto* startup = dynamic_cast<IStartup*>(service);
    if (!startup) continue;
    try {
      startup->Startup();
    } catch (...) {
      engine::Log::Error("Failed startup service " + FullTypeName(typeid(*service)) + "\n" +
                         MessageOf(std::current_exception()));
    }
  }
}

void Bootstrap::Subscribe(IServiceObserver* observer) {
  Bootstrap* registry = Instance();
  if (!registry || !observer) return;
  auto* object = dynamic_cast<engine::Object*>(observer);
  // Duplicates are not filtered, so an observer subscribed twice is told twice. One that is not an
  // engine::Object has no life record and counts as alive until it unsubscribes, which it must do
  // before it is destroyed.
  registry->ServiceObservers.push_back({observer, object ? object->life() : nullptr});
  // Index loop: a service seen during the replay may register further services.
  for (size_t i = 0; i < registry->m_Services.size(); ++i) {
    engine::Object* service = registry->m_Services[i].get();
    if (!service) continue;
    try {
      observer->OnServiceUpdate(service);
    } catch (...) {
      // The replay tells the newcomer about the past; one service it cannot take is its business.
    }
  }
}

void Bootstrap::Unsubscribe(IServiceObserver* observer) {
  Bootstrap* registry = Instance();
  if (!registry) return;
  std::erase_if(registry->ServiceObservers, [observer](const Observer& o) { return o.observer == observer; });
}

void Bootstrap::OnServiceUpdate(engine::Object* service) {
  Bootstrap* registry = Instance();
  if (!registry) return;
  // A snapshot: an observer may subscribe or unsubscribe others while it is told.
  const std::vector<Observer> observers = registry->ServiceObservers;
  for (const Observer& o : observers) {
    // Checked against the current list, so an observer removed earlier in this round is not
    // called; one added during the round is not in the snapshot and waits for the next.
    const bool stillSubscribed =
        std::any_of(registry->ServiceObservers.begin(), registry->ServiceObservers.end(),
                    [&o](const Observer& s) { return s.observer == o.observer; });
    if (!stillSubscribed || !o.alive()) continue;
    try {
      o.observer->OnServiceUpdate(service);
    } catch (...) {
      engine::Log::Error(MessageOf(std::current_exception()));
    }
  }
}

}  // namespace Quellio::Lumakit::Core
