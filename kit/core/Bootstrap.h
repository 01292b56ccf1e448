#pragma once
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "kit/core/IServiceObserver.h"
#include "kit/core/ServiceConfigurations.h"
#include "kit/core/ServiceRegistration.h"

namespace Quellio::Lumakit::Core {

/// The kit's service registry. At its creation it reads the package switches and creates every
/// declared service whose package is on and whose platform matches, in declaration order sorted
/// by Order; on its first frame it runs the start-up steps. Anything finds a service by class or
/// interface with GetService<T>(). One registry lives for the whole run; a later one removes
/// itself.
class Bootstrap : public engine::Component {
 public:
  /// Scene objects wired up in the scene that survive scene loads with the registry.
  std::vector<engine::Weak<engine::GameObject>> dontDestroyObjects;
  /// The package switches read at creation.
  ServiceConfigurations serviceConfigurations;

  /// The live registry, or null before the first one is created (and after it is gone).
  [[nodiscard]] static Bootstrap* Instance() noexcept { return s_Instance.get(); }

  /// The first registered service that is a T; null when there is none or no registry.
  template <class T>
  [[nodiscard]] static T* GetService() {
    Bootstrap* registry = Instance();
    return registry ? registry->GetRequiredService<T>() : nullptr;
  }

  template <class T>
  [[nodiscard]] T* GetRequiredService() const {
    for (const engine::Weak<engine::Object>& service : m_Services) {
      if (T* found = dynamic_cast<T*>(service.get())) return found;
    }
    return nullptr;
  }

  /// Every registered service that is a T, in registration order.
  template <class T>
  [[nodiscard]] std::vector<T*> GetRequiredServices() const {
    std::vector<T*> found;
    ForEachService<T>([&](T* t) { found.push_back(t); });
    return found;
  }

  /// Calls `visit` with every registered service of class or interface T, in registration order,
  /// without building a list (a service registered during a visit is visited too).
  template <class T, class Visit>
  void ForEachService(Visit&& visit) const {
    for (size_t i = 0; i < m_Services.size(); ++i) {
      if (T* t = dynamic_cast<T*>(m_Services[i].get())) visit(t);
    }
  }

  /// Creates a plain service and appends it to the registered services.
  template <class T>
  T* AddService() {
    static_assert(std::is_base_of_v<engine::Object, T> && !std::is_base_of_v<engine::Component, T>,
                  "AddService makes plain services; component services are made by injection");
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    Append(std::move(owned));
    return raw;
  }

  [[nodiscard]] bool IsServiceEnable(std::string_view serviceName) const {
    return serviceConfigurations.IsEnable(serviceName);
  }

  /// Adds an observer to the live registry and replays every registered service to it; an
  /// observer that throws during the replay is passed over silently. Nothing without a registry.
  static void Subscribe(IServiceObserver* observer);
  static void Unsubscribe(IServiceObserver* observer);
  /// Tells every observer of the live registry that `service` changed. An observer that throws
  /// is reported with the exception's message and the others are still told.
  static void OnServiceUpdate(engine::Object* service);

  /// The registered services in registration order (entries read null once their object is gone).
  [[nodiscard]] const std::vector<engine::Weak<engine::Object>>& services() const noexcept {
    return m_Services;
  }

 protected:
  void awake() override;
  void start() override;

  /// The declared service classes in discovery order. The kit's own table by default; a test
  /// registry may declare others.
  [[nodiscard]] virtual std::span<const ServiceRegistration> DiscoverServices() const;

 private:
  struct Observer {
    IServiceObserver* observer;
    // Set when the observer is a scene object or component: it is skipped once destroyed.
    std::shared_ptr<engine::detail::ObjectLife> life;
    [[nodiscard]] bool alive() const noexcept { return !life || life->alive; }
  };

  void Inject(const ServiceRegistration& registration);
  void Append(std::unique_ptr<engine::Object> plain);
  void RunStartups();

  std::vector<engine::Weak<engine::Object>> m_Services;
  std::vector<std::unique_ptr<engine::Object>> m_PlainServices;  // owns the plain services in m_Services
  std::vector<Observer> ServiceObservers;
  bool m_IsRegistry = false;  // false for a duplicate that is removing itself

  static inline engine::Weak<Bootstrap> s_Instance;
};

/// A row of the registration table for the service class T.
template <class T>
ServiceRegistration DeclareService(InjectServiceAttribute inject) {
  static_assert(std::is_base_of_v<engine::Object, T>,
                "a service is a component or a plain class derived from engine::Object");
  ServiceRegistration row;
  row.shortName = engine::ShortTypeName(typeid(T));
  row.inject = inject;
  row.isComponent = std::is_base_of_v<engine::Component, T>;
  if constexpr (std::is_base_of_v<engine::Component, T>) {
    row.addTo = [](engine::GameObject& host) -> engine::Component* { return host.addComponent<T>(); };
  } else {
    row.create = []() -> std::unique_ptr<engine::Object> { return std::make_unique<T>(); };
  }
  row.find = [](const Bootstrap& registry) -> engine::Object* {
    return static_cast<engine::Object*>(registry.GetRequiredService<T>());
  };
  return row;
}

template <class T>
ServiceRegistration DeclareService(InjectServiceAttribute inject, StartupServiceAttribute) {
  ServiceRegistration row = DeclareService<T>(inject);
  row.startup = true;
  return row;
}

/// The registration order: `discovered` sorted by Order, equal keys in discovery order.
[[nodiscard]] std::vector<const ServiceRegistration*> InjectionOrder(
    std::span<const ServiceRegistration> discovered);

}  // namespace Quellio::Lumakit::Core
