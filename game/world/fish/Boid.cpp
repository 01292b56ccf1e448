#include "game/world/fish/Boid.h"


void Boid::Init(BoidsManager* _own) {}
void Boid::UpdateBoid(engine::Vector2 pos, engine::Vector2 vel) {}
void Boid::UpdateNeighbors(const std::vector<Boid*>& boids, float dst) {}
engine::Vector2 Boid::Seek(const engine::Transform& target, float weight) const { return {}; }
engine::Vector2 Boid::Flee(const engine::Transform& target, float weight) const { return {}; }
engine::Vector2 Boid::Separation(float weight) const { return {}; }
engine::Vector2 Boid::Alignment(float weight) const { return {}; }
engine::Vector2 Boid::LimitVelocity(engine::Vector2 v, float limit) { return {}; }
engine::Vector2 Boid::LimitRotation(engine::Vector2 v, float maxAngle, float maxSpeed) const { return {}; }
void Boid::CheckDie(const engine::Transform& target) {}
void Boid::CheckDieAi() {}
void Boid::BiteShark(const engine::Transform& target) {}
void Boid::BiteAI() {}
void Boid::RemoveBoid() {}
void Boid::ResetResourse() {}
void Boid::awake() {}
engine::Vector2 Boid::SeekFlee(const engine::Transform&, const engine::Transform&, float) { return {}; }
