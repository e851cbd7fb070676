import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { WeatherWidget } from '../../../src/widgets/WeatherWidget';
import { setStore, user, widgetTestSetup } from './support';

widgetTestSetup();

const tile = () => screen.getByRole('button', { name: /umid\./ });

describe('WeatherWidget', () => {
  it('shows fixed weather for the city of the settings', () => {
    setStore({ weatherCity: 'Recife' });
    render(<WeatherWidget />);
    expect(tile().title).toBe('Clima em Recife: 24°C, Umidade: 65%. Clique para previsão completa.');
    expect(tile().textContent).toBe('24°Recife65% umid.');
    expect(tile().querySelector('[data-condition]')!.getAttribute('data-condition')).toBe('sunny');
  });

  it('an empty city shows São Paulo; a change shows only once mounted again', () => {
    setStore({ weatherCity: '' });
    const view = render(<WeatherWidget />);
    expect(tile().title).toContain('Clima em São Paulo:');
    setStore({ weatherCity: 'Manaus' });
    expect(tile().title).toContain('Clima em São Paulo:');
    view.unmount();
    render(<WeatherWidget />);
    expect(tile().title).toContain('Clima em Manaus:');
  });

  it('a click toggles the five-day forecast, tinted amber while open', async () => {
    const u = user();
    render(<WeatherWidget />);
    await u.click(tile());
    expect(tile().className).toContain('bg-amber-500/20');
    const forecast = within(screen.getByRole('dialog', { name: 'Previsão 5 Dias' }));
    expect(forecast.getByText('São Paulo')).toBeTruthy();
    expect(forecast.getByText('24°C')).toBeTruthy();
    const rows = forecast
      .getAllByRole('listitem')
      .map((row) => [row.textContent, row.querySelector('[data-condition]')!.getAttribute('data-condition')]);
    expect(rows).toEqual([
      ['Hoje26° 18°', 'sunny'],
      ['Amanhã24° 17°', 'partly-cloudy'],
      ['Sex22° 16°', 'rainy'],
      ['Sáb25° 18°', 'sunny'],
      ['Dom27° 19°', 'sunny'],
    ]);
    await u.click(tile());
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
