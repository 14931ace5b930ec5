export function App() {
  return (
    <main className="pm-app">
      <h1>Pellmora</h1>
    </main>
  );
}
