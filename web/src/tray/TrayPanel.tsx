export function TrayPanel() {
  return <section className="pm-tray">Pellmora</section>;
}
