// The Services rows of the overview: each service's summary and badge, opening its section.
export function ServicesRows() {
  return null;
}
